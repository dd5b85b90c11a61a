#include "world/traffic_ai_collision.h"

#include "platform/components/collider.h"
#include "platform/components/rigidbody.h"

namespace busline {

void TrafficAICollision::describe(engine::TypeBuilder<TrafficAICollision>&) {}

void TrafficAICollision::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("TrafficCar"))
        return;
    // The body may sit on the vehicle above the tagged collider.
    engine::Rigidbody* body = other.attachedRigidbody();
    if (!body) {
        engine::logWarning("TrafficAICollision: " + other.gameObject().path() + " is tagged \"TrafficCar\" but has no Rigidbody");
        return;
    }
    body->isKinematic = false;
}

}  // namespace busline
