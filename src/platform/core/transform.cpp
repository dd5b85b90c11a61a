#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace engine {

Vector3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(const Quaternion& q) {
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::transformPoint(const Vector3& local) const {
    return position() + rotation() * Vector3::scale(lossyScale(), local);
}

Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
    Vector3 v = rotation().inverse() * (world - position());
    Vector3 s = lossyScale();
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
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Engine::current().reparent(*this, parent);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto safe = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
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
