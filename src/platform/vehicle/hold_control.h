#pragma once

#include "platform/core/engine.h"
#include "platform/ui/pointer_handler.h"

namespace engine {

// An on-screen pedal or arrow button that is held down: pressed while the pointer holds
// it (scripts may also call press/release or set `pressed`); `input` rises towards 1
// while pressed and falls back to 0 when let go, in real time so the controls answer the
// same in slow motion.
class HoldControl : public Behaviour, public PointerHandler {
public:
    bool pressed = false;
    float input = 0;        // 0..1
    float sensitivity = 5;  // rise per second; 0 jumps to 1 at once
    float gravity = 5;      // fall per second; 0 drops to 0 at once

    void press() { pressed = true; }
    void release() { pressed = false; }
    void setPressed(bool v) { pressed = v; }

    void update() override;
    // A control that goes away lets go.
    void onDisable() override;

    PointerTake pointerDown(const PointerEvent& event) override;
    void pointerCancel() override { setPressed(false); }

    static void describe(TypeBuilder<HoldControl>& t);
};

}  // namespace engine
