#pragma once

#include <string>

#include "platform/components/animator.h"
#include "platform/core/engine.h"

namespace busline {

// The coach garage's delayed "flash" screens and the small hooks its animation events
// call (the garage's select button, a coach's animation). It sits on the menu
// controller, as the flash shows after the garage screen has gone.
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
