#pragma once

#include "platform/core/engine.h"
#include "platform/ui/pointer_handler.h"

namespace engine {

// The on-screen steering wheel. The pointer holds it and turns it by dragging sideways,
// half the wheel's width for a full lock each way from where the press began (scripts
// may call setInput, or set `held` and `input`); let go, it turns back to straight. Its
// own transform shows the wheel turned by input × maxAngle.
class SteeringWheelControl : public Behaviour, public PointerHandler {
public:
    float input = 0;  // -1 (full left) .. 1 (full right)
    bool held = false;
    float maxAngle = 270;      // degrees the picture turns at full lock
    float returnSpeed = 2.5f;  // input per second back to straight when let go; 0 snaps

    void setInput(float value);
    void release() { held = false; }

    void update() override;
    void onDisable() override;

    PointerTake pointerDown(const PointerEvent& event) override;
    void pointerDrag(const PointerEvent& event) override;
    void pointerCancel() override { release(); }

    static void describe(TypeBuilder<SteeringWheelControl>& t);

private:
    float dragStartX_ = 0;  // screen x where the press began
    float dragStartInput_ = 0;
    // The turn last drawn and the rotation it gave: a wheel left alone is not turned again.
    bool drawn_ = false;
    float drawnAngle_ = 0;
    Quaternion drawnRotation_;
};

}  // namespace engine
