/*
 * Returns its object to local position zero whenever a collider tagged Player enters, leaving
 * rotation and scale as they are.
 */
#include "world/cubetransfornn.h"

#include "platform/components/collider.h"

namespace busline {

void Cubetransfornn::describe(engine::TypeBuilder<Cubetransfornn>&) {}

void Cubetransfornn::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("Player"))
        transform().setLocalPosition(engine::Vector3::zero());
}

}  // namespace busline
