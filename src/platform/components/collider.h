#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

class Rigidbody;

// A box placed in the world: its centre, its half extents along its own axes (scale
// already applied) and its rotation.
struct OrientedBox {
    Vector3 center;
    Vector3 halfExtents;
    Quaternion rotation;

    // World direction of the box's own axis 0 (x), 1 (y) or 2 (z).
    Vector3 axis(int i) const;
    // Half size of the world-aligned box that holds this one.
    Vector3 aabbHalfExtents() const;
    // The point of the box (inside or on it) nearest to `p`.
    Vector3 closestPoint(const Vector3& p) const;
    // Whether `p` lies inside the box clear of its faces: nearer the centre than 0.999 of
    // the half extent along each axis, so that rounding cannot make it a point on a face.
    bool holdsWellInside(const Vector3& p) const;
};

// A shape the physics system finds contacts for. Scenes reference any collider as
// "#id:Collider"; the shapes themselves derive from this.
class Collider : public Behaviour {
public:
    // Triggers report enter/stay/exit and never push anything.
    bool isTrigger = false;

    // The Rigidbody on this object or else on the nearest ancestor, skipping disabled
    // ones; null when there is none (the collider is then static). The answer is kept
    // until the engine's arrangement changes (a body added, removed or switched, the
    // hierarchy changed), so asking every step costs a comparison.
    Rigidbody* attachedRigidbody() const;
    Vector3 worldCenter() const { return worldBox().center; }
    virtual OrientedBox worldBox() const = 0;

    // Counts the times the collider came live; a pair remembers it so that a collider
    // switched off and on again meets its partners afresh.
    std::uint32_t enableCount() const { return enableCount_; }

    void onEnable() override;
    void onDisable() override;
    // A shape field (size, centre, trigger flag) written from outside: physics takes the
    // collider's box afresh.
    void fieldsChanged() override;

    static void describe(TypeBuilder<Collider>& t);

private:
    friend class Physics;
    std::uint32_t enableCount_ = 0;
    std::int32_t stillSlot_ = -1;  // where physics keeps it among the still colliders; -1: not there
    mutable Rigidbody* body_ = nullptr;
    mutable std::uint64_t bodyArrangement_ = 0;  // the engine's arrangement body_ was found in; 0: never
};

class BoxCollider : public Collider {
public:
    Vector3 center;                 // in the object's own space
    Vector3 size = Vector3::one();  // before the object's scale

    OrientedBox worldBox() const override;

    static void describe(TypeBuilder<BoxCollider>& t);
};

}  // namespace engine
