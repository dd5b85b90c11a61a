#pragma once

#include "platform/core/engine.h"

namespace busline {

// Scenery that glides once to its end point while the level controller's levelbool is
// set: full speed from 10 units out, slowing linearly inside that, turning towards
// where it goes. Arriving clears levelbool, which stops every other mover too.
class ObjectMover : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> endPoint;
    float speed = 2;
    engine::Vector3 startPoint;
    float journeyLength = 0;
    float startTime = 0;
    float maxSpeed = 5;
    float acceleration = 2;
    float deceleration = 4;
    float rotationSpeed = 5;

    static constexpr float kArrivalDistance = 0.1f;
    static constexpr float kSlowingDistance = 10;

    bool arrived() const { return reachedDestination; }

    void update() override;

    static void describe(engine::TypeBuilder<ObjectMover>& t);

private:
    engine::Vector3 velocity;
    bool reachedDestination = false;
    bool warned_ = false;
};

}  // namespace busline
