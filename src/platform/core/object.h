#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/sequence.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

// Everything the engine tracks by reference: objects and their components.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    Object();

private:
    friend class Engine;
    friend std::uint32_t detail::slotOf(const Object&);
    friend std::uint64_t detail::serialOf(const Object&);
    std::uint32_t slot_ = 0;
    std::uint64_t serial_ = 0;
};

// Base of everything attached to an object.
class Component : public Object {
public:
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo* typeInfo() const { return type_; }
    // Registered name of the component's type (or its C++ name if unregistered).
    std::string typeName() const;

    template <class T>
    T* getComponent() const;

    // The behaviour hooks its type overrides (detail::HookBits); 0 for a component that
    // is not a behaviour, so any contact bit set means it is one.
    std::uint8_t hooks() const { return hooks_; }
    // The component's own C++ type, set when it is added to its object.
    const std::type_info* exactType() const { return exactType_; }

    // Told after a field was written from outside the component's own code (the scenario
    // runner, a tool), so that a component keeping something worked out from its fields
    // can work it out again.
    virtual void fieldsChanged() {}

private:
    friend class Engine;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    const std::type_info* exactType_ = nullptr;
    std::uint8_t hooks_ = 0;
};

namespace detail {
// Which overridable hooks a behaviour type overrides, found once per type: the engine
// lists only updaters for the frame, and physics hands a contact only to its listeners.
enum HookBits : std::uint8_t {
    kHasUpdate = 1,
    kHasFixedUpdate = 2,
    kHasTriggerEnter = 4,
    kHasTriggerStay = 8,
    kHasTriggerExit = 16,
    kHasCollisionEnter = 32,
};
}  // namespace detail

// A component with an enabled flag and lifecycle hooks. Every script derives from it.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }

    // Lifecycle hooks; see docs/architecture.md for when each runs.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}

    // Timed sequences. Starting runs the body at once up to its first wait; the
    // sequence then belongs to this behaviour and ends when the object leaves the
    // active hierarchy, is destroyed or its scene unloads (not when disabled).
    SequenceId startSequence(Sequence sequence, std::string_view name = {});
    // Starts a sequence registered under `name` for this type; false if there is none.
    bool startSequence(std::string_view name);
    void stopSequence(SequenceId id);
    void stopAllSequences();
    std::size_t runningSequences() const { return sequences_.size(); }

    // Delayed calls of registered methods, in scaled time. They survive deactivation.
    void invoke(std::string_view method, double seconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;

private:
    friend class Engine;
    friend class Scheduler;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // onEnable has run and onDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    std::int32_t updateIndex_ = -1;
    std::int32_t fixedIndex_ = -1;
    std::int32_t liveSlot_ = -1;                   // where it sits in liveList_
    std::vector<Behaviour*>* liveList_ = nullptr;  // the engine's live list of its type
    std::vector<std::uint32_t> sequences_;
};

namespace detail {
template <class T>
constexpr std::uint8_t hookBits() {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        std::uint8_t bits = 0;
        if (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>)
            bits |= kHasUpdate;
        if (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>)
            bits |= kHasFixedUpdate;
        if (!std::is_same_v<decltype(&T::onTriggerEnter), void (Behaviour::*)(Collider&)>)
            bits |= kHasTriggerEnter;
        if (!std::is_same_v<decltype(&T::onTriggerStay), void (Behaviour::*)(Collider&)>)
            bits |= kHasTriggerStay;
        if (!std::is_same_v<decltype(&T::onTriggerExit), void (Behaviour::*)(Collider&)>)
            bits |= kHasTriggerExit;
        if (!std::is_same_v<decltype(&T::onCollisionEnter), void (Behaviour::*)(const Collision&)>)
            bits |= kHasCollisionEnter;
        return bits;
    } else {
        return 0;
    }
}
}  // namespace detail

namespace detail {
// `c` as a T, or null. Components of the engine's own types are cast without
// dynamic_cast: the answer for one concrete type never changes, so each thread keeps, per
// T, a small table of the concrete types (by the type_info kept when they were added)
// already asked about and whether they are a T.
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
        if (!c)
            return nullptr;
        constexpr std::uintptr_t kIsA = 1;  // type_info objects are aligned, so bit 0 is free
        static_assert(alignof(std::type_info) >= 2);
        constexpr std::size_t kSize = 64;
        thread_local std::uintptr_t memo[kSize] = {};
        const auto type = reinterpret_cast<std::uintptr_t>(c->exactType());
        if (!type)
            return dynamic_cast<T*>(c);
        // Open addressing from the type's own place; a full table casts without keeping.
        for (std::size_t probe = 0, at = (type >> 3) ^ (type >> 9); probe < kSize; ++probe, ++at) {
            std::uintptr_t& entry = memo[at % kSize];
            if ((entry & ~kIsA) == type)
                return (entry & kIsA) ? static_cast<T*>(c) : nullptr;
            if (entry == 0) {
                T* cast = dynamic_cast<T*>(c);
                entry = type | (cast ? kIsA : 0);
                return cast;
            }
        }
        return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

class GameObject final : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }

    Transform& transform() const { return *transform_; }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()))
                out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), detail::hookBits<T>(), &typeid(T));
        return ref;
    }
    Component& addComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // "/Root/Child/Name", from the scene root.
    std::string path() const;
    int sceneHandle() const { return scene_; }
    bool survivesLoads() const;

private:
    friend class Engine;
    GameObject(std::string name, int scene);
    void attach(std::unique_ptr<Component> c, std::uint8_t hooks, const std::type_info* type);

    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool dying_ = false;
    int scene_ = 0;
    std::size_t index_ = 0;  // position in the engine's object list
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

}  // namespace engine
