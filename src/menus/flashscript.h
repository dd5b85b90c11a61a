#pragma once

#include <string>

#include "platform/components/animator.h"
#include "platform/core/engine.h"

namespace busline {

// Delayed "flash" screens and small hooks that animation events of the menu call.
class flashscript : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> falshscren;
    engine::Ref<engine::GameObject> falshscrennxt;
    engine::Ref<engine::Animator> objToPlayAnim;

    void flashOn(float t);
    void flashOnnxt(float t);
    void gargesclt();
    void playanim(std::string ani);

    static void describe(engine::TypeBuilder<flashscript>& t);

private:
    engine::Sequence showAfter(engine::Ref<engine::GameObject> object, float seconds);
};

}  // namespace busline
