/*
 * Switches the Image on this object between two colours set from outside. Both public methods go
 * through one helper, and the change is immediate, with no blend over time.
 */
#include "world/steering_visibility_handler.h"

#include "platform/ui/image.h"

namespace busline {

void steeringVisibilityHandler::describe(engine::TypeBuilder<steeringVisibilityHandler>& t) {
    t.field("steeringColorFadedOut", &steeringVisibilityHandler::steeringColorFadedOut)
        .field("steeringColorFull", &steeringVisibilityHandler::steeringColorFull)
        .method("decreaseVisibility", &steeringVisibilityHandler::decreaseVisibility)
        .method("increaseVisibility", &steeringVisibilityHandler::increaseVisibility);
}

void steeringVisibilityHandler::tint(const engine::Color& color) {
    auto* image = getComponent<engine::Image>();
    // The Image is looked up on each call, and a missing one throws with the object's path so the
    // faulty object can be found.
    if (!image)
        throw engine::MissingReference("steeringVisibilityHandler needs an Image on " + gameObject().path());
    image->color = color;
}

void steeringVisibilityHandler::decreaseVisibility() {
    tint(steeringColorFadedOut);
}

void steeringVisibilityHandler::increaseVisibility() {
    tint(steeringColorFull);
}

}  // namespace busline
