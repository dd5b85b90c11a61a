#pragma once

#include "platform/core/engine.h"

namespace busline {

// Steps a garage bus through its two alternating animations.
class animplay : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> bus1;  // carries the Animator
    bool a = false;

    void onEnable() override;
    void next();

    static void describe(engine::TypeBuilder<animplay>& t);
};

}  // namespace busline
