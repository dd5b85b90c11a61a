/*
 * Places box colliders in the world and ties them to the physics system. worldBox() turns a box's
 * local centre and size into an OrientedBox, whose geometry queries build on axis(). Coming live,
 * going offline and field writes are passed on to Physics, and the notice is skipped when there is
 * no current engine or no physics system. attachedRigidbody() caches its answer under the engine's
 * arrangement number.
 */
#include "platform/components/collider.h"

#include <cmath>

#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"
#include "platform/core/engine.h"

namespace engine {

Vector3 OrientedBox::axis(int i) const {
    // Columns of the rotation matrix; cheaper than turning each unit vector.
    const Quaternion& q = rotation;
    switch (i) {
        case 0:
            return {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)};
        case 1:
            return {2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)};
        default:
            return {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
    }
}

Vector3 OrientedBox::aabbHalfExtents() const {
    Vector3 out;
    for (int i = 0; i < 3; ++i) {
        // Each world extent sums the absolute shares of the three scaled axes: half extents 2, 1,
        // 1 turned 90 degrees about y give 1, 1, 2.
        Vector3 a = axis(i) * halfExtents[i];
        out.x += std::fabs(a.x);
        out.y += std::fabs(a.y);
        out.z += std::fabs(a.z);
    }
    return out;
}

Vector3 OrientedBox::closestPoint(const Vector3& p) const {
    Vector3 d = p - center;
    Vector3 out = center;
    for (int i = 0; i < 3; ++i) {
        Vector3 a = axis(i);
        // The axes are perpendicular, so each can be clamped on its own; a point inside the box
        // comes back unchanged, up to rounding.
        float t = std::clamp(Vector3::dot(d, a), -halfExtents[i], halfExtents[i]);
        out += a * t;
    }
    return out;
}

bool OrientedBox::holdsWellInside(const Vector3& p) const {
    const Vector3 d = p - center;
    // The negated less-than makes a NaN distance or a zero half extent answer false.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(Vector3::dot(d, axis(i))) < 0.999f * halfExtents[i]))
            return false;
    return true;
}

Rigidbody* Collider::attachedRigidbody() const {
    const Engine* e = Engine::currentOrNull();
    // 0 stands for no engine and is not accepted as a cache hit, so without an engine the search
    // runs on each call.
    const std::uint64_t now = e ? e->arrangement() : 0;
    if (now != 0 && now == bodyArrangement_)
        return body_;
    body_ = nullptr;
    for (const Transform* t = &transform(); t && !body_; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && r->enabled()) {
                body_ = r;
                break;
            }
    bodyArrangement_ = now;
    return body_;
}

void Collider::onEnable() {
    ++enableCount_;
    if (Engine* e = Engine::currentOrNull())
        if (Physics* p = e->system<Physics>())
            p->track(*this);
}

void Collider::onDisable() {
    if (Engine* e = Engine::currentOrNull())
        if (Physics* p = e->system<Physics>())
            p->untrack(*this);
}

void Collider::fieldsChanged() {
    if (Engine* e = Engine::currentOrNull())
        if (Physics* p = e->system<Physics>())
            p->reshaped(*this);
}

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
}

OrientedBox BoxCollider::worldBox() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    OrientedBox b;
    b.center = t.transformPoint(center);
    // The absolute value keeps half extents from going negative on a mirrored object: size 2 at
    // scale -3 gives 3.
    b.halfExtents = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    b.rotation = t.rotation();
    return b;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

}  // namespace engine
