/*
 * Ramps a pressed flag into a smooth 0..1 input, one step per update, for other code to read.
 */
#include "platform/vehicle/hold_control.h"

#include <algorithm>
#include <cmath>

namespace engine {

void HoldControl::update() {
    const float dt = static_cast<float>(Engine::current().time().unscaledDeltaTime);
    const float target = pressed ? 1.0f : 0.0f;
    const float rate = pressed ? sensitivity : gravity;
    // An infinite input would otherwise never ramp back, since subtracting a finite step leaves it
    // infinite.
    if (!std::isfinite(input))
        input = 0;
    // With a rate of 5 and a frame of 0.02 s, input moves by 0.1; min and max stop it exactly at
    // the target.
    if (rate <= 0 || !std::isfinite(rate))
        input = target;
    else if (input < target)
        input = std::min(target, input + rate * dt);
    else
        input = std::max(target, input - rate * dt);
}

void HoldControl::onDisable() {
    pressed = false;
    input = 0;
}

PointerTake HoldControl::pointerDown(const PointerEvent&) {
    setPressed(true);
    return PointerTake::Held;
}

void HoldControl::describe(TypeBuilder<HoldControl>& t) {
    t.field("pressed", &HoldControl::pressed)
        .field("input", &HoldControl::input)
        .field("sensitivity", &HoldControl::sensitivity)
        .field("gravity", &HoldControl::gravity)
        .method("press", &HoldControl::press)
        .method("release", &HoldControl::release)
        .method("setPressed", &HoldControl::setPressed);
}

}  // namespace engine
