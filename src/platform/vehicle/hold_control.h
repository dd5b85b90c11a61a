#pragma once

#include "platform/core/engine.h"

namespace engine {

// An on-screen pedal or arrow button that is held down. A front end sets `pressed` on
// touch or mouse down and up (or calls press/release from the control's pointer
// events); `input` rises towards 1 while pressed and falls back to 0 when let go, in
// real time so the controls answer the same in slow motion.
class HoldControl : public Behaviour {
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

    static void describe(TypeBuilder<HoldControl>& t);
};

}  // namespace engine
