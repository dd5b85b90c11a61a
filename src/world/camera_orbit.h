#pragma once

#include "platform/core/engine.h"

namespace busline {

// A showcase camera circling its target 5 units above it, looking at it. In the driving
// and parking scenes the target is the bus in play.
class CameraOrbit : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float distance = 5;
    float orbitSpeed = 10;  // degrees per second

    static constexpr float kHeight = 5;

    void start() override;
    void update() override;

    static void describe(engine::TypeBuilder<CameraOrbit>& t);

private:
    float currentAngle = 0;  // degrees
    bool warned_ = false;
};

}  // namespace busline
