#pragma once

#include "platform/components/collider.h"
#include "platform/components/rigidbody.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace engine {

// What one side of a solid contact learns about the other side.
struct Collision {
    Ref<Collider> otherCollider;
    Ref<GameObject> otherObject;
    Ref<Rigidbody> otherRigidbody;  // empty when the other side is static
    Vector3 contactPoint;           // world point inside the overlap
    // The other side's velocity minus this side's, as they met (static sides count as
    // still); its size is how hard they hit.
    Vector3 relativeVelocity;

    // These throw MissingReference once the other side is gone.
    Collider& collider() const { return otherCollider.deref(); }
    GameObject& gameObject() const { return otherObject.deref(); }
    Transform& transform() const { return otherObject.deref().transform(); }
    // Null when the other side has no body (or it is gone).
    Rigidbody* rigidbody() const { return otherRigidbody.get(); }
};

}  // namespace engine
