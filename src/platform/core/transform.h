#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

// Placement of an object and its place in the hierarchy. Local values are relative
// to the parent. World values (position, rotation, its inverse, lossy scale) are worked out
// on the first read after a change and kept until the next one: a change of the local
// placement or of the parent marks the transform and everything below it stale, and a read
// refreshes the chain from the nearest fresh ancestor down. Every write goes through the
// setters here or through Engine, which marks what it reparents.
class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) { assignLocal(localPosition_, p); }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q) { assignLocal(localRotation_, q.normalized()); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { assignLocal(localRotation_, Quaternion::euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) { assignLocal(localScale_, s); }

    Vector3 position() const { return world().position; }
    void setPosition(const Vector3& p);
    Quaternion rotation() const { return world().rotation; }
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
    Vector3 lossyScale() const { return world().scale; }

    // A number that grows whenever this transform's world placement (position, rotation or
    // lossy scale) comes out different from the last time it was worked out, whether the
    // change was made here or on an ancestor, by a move or by a reparent. It never repeats
    // and never shrinks, so a reader that keeps the value it last saw can tell a transform
    // that stayed put (same number) from one that moved, without composing the chain:
    // for a fresh transform this is one flag test. Writes that leave the placement bit for
    // bit as it was do not count. The first value read is at least 1.
    std::uint64_t worldVersion() const {
        world();
        return worldVersion_;
    }

    // Arms a one-shot watch on a channel of the engine (Engine::openMoveWatch): the next time
    // this transform's world placement goes stale (a move, a new scale, a reparent, here or on
    // an ancestor), the transform goes on that channel's list and the watch ends. Arming reads
    // the placement first, so the change that follows is always seen.
    void watchMoves(std::uint8_t channel) const {
        world();
        watch_ |= channel;
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    void translate(const Vector3& delta) { setLocalPosition(localPosition_ + delta); }
    // Rotates about the object's own axes by Euler degrees.
    void rotate(const Vector3& eulerDegrees) { setLocalRotation(localRotation_ * Quaternion::euler(eulerDegrees)); }

    Transform* parent() const { return parent_; }
    // Keeps the world placement unless told otherwise. A null parent makes a root.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null when out of range.
    Transform* child(int index) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view nameOrPath) const;
    int siblingIndex() const;
    const std::vector<Transform*>& children() const { return children_; }
    bool isChildOf(const Transform& ancestor) const;

private:
    friend class Engine;
    struct World {
        Vector3 position{};
        Quaternion rotation{};
        Quaternion inverseRotation{};
        Vector3 scale = Vector3::one();
    };
    // The world placement, refreshed first when stale.
    const World& world() const {
        if (stale_)
            refresh();
        return world_;
    }
    void refresh() const;
    // This transform and its subtree must be worked out again. A stale transform's
    // descendants are always stale too (a refresh starts at the parent), so the walk stops
    // at the first one already marked.
    void markStale();
    template <class T>
    void assignLocal(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0)
            return;
        field = value;
        markStale();
    }

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable World world_{};
    mutable std::uint64_t worldVersion_ = 0;
    mutable bool stale_ = true;
    mutable std::uint8_t watch_ = 0;  // channels armed by watchMoves
};

namespace detail {
template <class T, class F>
void visitDepthFirst(const GameObject& go, bool includeInactive, F&& f) {
    if (!includeInactive && !go.activeInHierarchy())
        return;
    if (!f(go))
        return;
    for (Transform* c : go.transform().children()) visitDepthFirst<T>(c->gameObject(), includeInactive, f);
}
}  // namespace detail

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    detail::visitDepthFirst<T>(*this, includeInactive, [&](const GameObject& g) {
        if (found)
            return false;
        found = g.getComponent<T>();
        return !found;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::visitDepthFirst<T>(*this, includeInactive, [&](const GameObject& g) {
        auto v = g.getComponents<T>();
        out.insert(out.end(), v.begin(), v.end());
        return true;
    });
    return out;
}

}  // namespace engine
