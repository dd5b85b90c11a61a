/*
 * Works out world placements on demand by composing local values down the parent chain. Writes end
 * in markStale, which flags a subtree and reports armed watches; the next read reaches refresh,
 * which asks the parent for its world values first. World-space setters convert into the parent's
 * space and store local values, so the local fields stay the source of truth. Reparenting goes
 * through Engine, with setParent capturing the placement before it and restoring it afterwards.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace engine {

// The parent's scale applies to the offset before its rotation: under an unrotated parent at x 10
// with scale 2, local x 1 lands at 12. The first run raises the version even if the result equals
// the default world_.
void Transform::refresh() const {
    World w;
    if (parent_) {
        const World& p = parent_->world();
        w.position = p.position + p.rotation * Vector3::scale(p.scale, localPosition_);
        w.rotation = (p.rotation * localRotation_).normalized();
        w.scale = Vector3::scale(p.scale, localScale_);
    } else {
        w.position = localPosition_;
        w.rotation = localRotation_;
        w.scale = localScale_;
    }
    w.inverseRotation = w.rotation.inverse();
    // World holds only floats, so comparing its bytes compares the values bit for bit.
    if (worldVersion_ == 0 || std::memcmp(&w, &world_, sizeof w) != 0)
        ++worldVersion_;
    world_ = w;
    stale_ = false;
}

void Transform::markStale() {
    if (stale_)
        return;
    stale_ = true;
    // Cleared once reported, so one arming gives one report however many writes follow.
    if (watch_) {
        if (Engine* e = Engine::currentOrNull())
            e->noteMoved(*this, watch_);
        watch_ = 0;
    }
    for (Transform* c : children_) c->markStale();
}

void Transform::setPosition(const Vector3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quaternion& q) {
    const Quaternion local = parent_ ? (parent_->world().inverseRotation * q).normalized() : q.normalized();
    assignLocal(localRotation_, local);
}

Vector3 Transform::transformPoint(const Vector3& local) const {
    const World& w = world();
    return w.position + w.rotation * Vector3::scale(w.scale, local);
}

Vector3 Transform::inverseTransformPoint(const Vector3& point) const {
    const World& w = world();
    // Undoes transformPoint in reverse order: translation, rotation, scale. An axis scaled to
    // almost zero cannot be undone and yields 0.
    Vector3 v = w.inverseRotation * (point - w.position);
    const Vector3& s = w.scale;
    auto safe = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_)
        return;
    if (parent && (parent == this || parent->isChildOf(*this))) {
        Engine::current().log().error("setParent: " + gameObject().path() + " cannot become a child of its own descendant");
        return;
    }
    // Read before reparenting, because afterwards these getters would compose with the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Engine::current().reparent(*this, parent);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // World scale 2 under a parent of scale 4 becomes local 0.5. Under a nearly zero parent
        // scale the world number is kept as the local one.
        auto safe = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        setLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
    }
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::find(std::string_view nameOrPath) const {
    auto slash = nameOrPath.find('/');
    std::string_view head = nameOrPath.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name != head)
            continue;
        if (slash == std::string_view::npos)
            return c;
        // A failed deeper search moves on to the next child, so "a/b" is still found when only the
        // second child named "a" holds a "b".
        if (Transform* deeper = c->find(nameOrPath.substr(slash + 1)))
            return deeper;
    }
    return nullptr;
}

int Transform::siblingIndex() const {
    if (!parent_)
        return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

}  // namespace engine
