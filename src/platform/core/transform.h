#pragma once

#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

// Placement of an object and its place in the hierarchy. Local values are relative
// to the parent; world values are composed on demand.
class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { localRotation_ = Quaternion::euler(e); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) { localScale_ = s; }

    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    void translate(const Vector3& delta) { localPosition_ += delta; }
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
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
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
