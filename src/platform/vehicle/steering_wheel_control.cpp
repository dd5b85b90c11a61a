/*
 * Turns a horizontal drag into a steering input of -1..1 and rotates the wheel graphic to match. A
 * press records the starting point and input, drags go through setInput(), and update() draws the
 * angle. While held is false, update() also brings the input back to the centre in unscaled time.
 */
#include "platform/vehicle/steering_wheel_control.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/ui/rect_transform.h"

namespace engine {

// Calling this also marks the wheel as held, so the input stays put until held is cleared.
void SteeringWheelControl::setInput(float value) {
    held = true;
    input = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void SteeringWheelControl::update() {
    input = std::isfinite(input) ? std::clamp(input, -1.0f, 1.0f) : 0.0f;
    if (!held) {
        const float dt = static_cast<float>(Engine::current().time().unscaledDeltaTime);
        // At a returnSpeed of 2 and a frame of 0.1 s, 0.5 falls to 0.3; the clamp at 0 prevents
        // swinging past the centre.
        if (returnSpeed <= 0 || !std::isfinite(returnSpeed))
            input = 0;
        else if (input > 0)
            input = std::max(0.0f, input - returnSpeed * dt);
        else
            input = std::min(0.0f, input + returnSpeed * dt);
    }
    // Screen space: a wheel turned right turns clockwise, which is negative about z.
    const float angle = -input * maxAngle;
    Transform& wheel = transform();
    const Quaternion now = wheel.localRotation();
    // The transform is written again if either the angle or the rotation differs from the last
    // drawing, so a rotation changed elsewhere, as in onDisable(), is caught too.
    if (drawn_ && std::bit_cast<std::uint32_t>(angle) == std::bit_cast<std::uint32_t>(drawnAngle_) &&
        std::memcmp(&now, &drawnRotation_, sizeof(Quaternion)) == 0)
        return;
    wheel.setLocalEulerAngles({0, 0, angle});
    drawn_ = true;
    drawnAngle_ = angle;
    // Read back from the transform, since that stored form is what the next update compares byte
    // for byte.
    drawnRotation_ = wheel.localRotation();
}

void SteeringWheelControl::onDisable() {
    held = false;
    input = 0;
    transform().setLocalEulerAngles({0, 0, 0});
}

PointerTake SteeringWheelControl::pointerDown(const PointerEvent& event) {
    held = true;
    dragStartX_ = event.screenPoint.x;
    dragStartInput_ = input;
    return PointerTake::Dragged;
}

void SteeringWheelControl::pointerDrag(const PointerEvent& event) {
    float half = 120;
    if (auto* rt = getComponent<RectTransform>())
        half = std::max(rt->drawRect().width * 0.5f * event.mapping.scale, 10.0f);
    // Measured from the press, so grabbing the wheel causes no jump: with half at 120, a start of
    // 0.25 and 60 to the right give 0.75.
    const float to = std::clamp(dragStartInput_ + (event.screenPoint.x - dragStartX_) / half, -1.0f, 1.0f);
    Engine::current().guard(this, "setInput", [&] { setInput(to); });
}

void SteeringWheelControl::describe(TypeBuilder<SteeringWheelControl>& t) {
    t.field("input", &SteeringWheelControl::input)
        .field("held", &SteeringWheelControl::held)
        .field("maxAngle", &SteeringWheelControl::maxAngle)
        .field("returnSpeed", &SteeringWheelControl::returnSpeed)
        .method("setInput", &SteeringWheelControl::setInput)
        .method("release", &SteeringWheelControl::release);
}

}  // namespace engine
