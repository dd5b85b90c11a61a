#pragma once

#include "platform/core/engine.h"

namespace engine {

// The on-screen steering wheel. A front end dragging it calls setInput (or sets `held`
// and `input`); let go, it turns back to straight. Its own transform shows the wheel
// turned by input × maxAngle.
class SteeringWheelControl : public Behaviour {
public:
    float input = 0;  // -1 (full left) .. 1 (full right)
    bool held = false;
    float maxAngle = 270;      // degrees the picture turns at full lock
    float returnSpeed = 2.5f;  // input per second back to straight when let go; 0 snaps

    void setInput(float value);
    void release() { held = false; }

    void update() override;
    void onDisable() override;

    static void describe(TypeBuilder<SteeringWheelControl>& t);
};

}  // namespace engine
