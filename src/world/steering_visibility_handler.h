#pragma once

#include "platform/core/engine.h"

namespace busline {

// Fades the on-screen steering wheel while it is not touched and brings it back on touch.
class steeringVisibilityHandler : public engine::Behaviour {
public:
    engine::Color steeringColorFadedOut;
    engine::Color steeringColorFull;

    void decreaseVisibility();
    void increaseVisibility();

    static void describe(engine::TypeBuilder<steeringVisibilityHandler>& t);

private:
    void tint(const engine::Color& color);
};

}  // namespace busline
