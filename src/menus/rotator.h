#pragma once

#include "platform/components/animation_curve.h"
#include "platform/core/engine.h"

namespace busline {

// A turntable: every frame the object turns about the vertical axis by the curve's value
// at the time since start, times `speed`; pitch and roll are cleared.
class Rotator : public engine::Behaviour {
public:
    engine::AnimationCurve curve;
    float speed = 0;  // degrees per curve unit
    float time = 0;   // seconds since start

    void update() override;

    static void describe(engine::TypeBuilder<Rotator>& t) {
        t.field("curve", &Rotator::curve).field("speed", &Rotator::speed).field("time", &Rotator::time);
    }
};

}  // namespace busline
