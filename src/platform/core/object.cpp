/*
 * Ties the lifetime of objects, components and behaviours to the engine current at the time.
 * Constructing an object registers it and destroying it unregisters it. A game object owns its
 * components and fills in their owner, type and hooks before telling the engine about them.
 * Behaviours hand sequences and delayed calls to the engine's scheduler, checking names against
 * the type information, and withdraw from the engine's lists when destroyed.
 */
#include "platform/core/object.h"

#include <stdexcept>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace engine {

namespace detail {
std::uint32_t slotOf(const Object& o) {
    return o.slot_;
}
std::uint64_t serialOf(const Object& o) {
    return o.serial_;
}

std::string typeNameOf(const std::type_info& type) {
    if (type == typeid(GameObject))
        return "GameObject";
    if (const TypeInfo* t = Registry::global().find(type))
        return t->name;
    return type.name();
}

void throwMissing(const std::type_info& type, const char* label) {
    if (label)
        throw MissingReference(fmt::format("missing reference to {} (field '{}')", typeNameOf(type), label));
    throw MissingReference(fmt::format("missing reference to {}", typeNameOf(type)));
}
}  // namespace detail

Object::Object() {
    Engine* e = Engine::currentOrNull();
    // Throwing here ends construction, so ~Object doesn't run for an object that was never
    // registered.
    if (!e)
        throw std::logic_error("objects can only be created while an engine is running");
    e->registerObject(*this);
}

Object::~Object() {
    if (Engine* e = Engine::currentOrNull())
        e->unregisterObject(*this);
}

Transform& Component::transform() const {
    return owner_->transform();
}

std::string Component::typeName() const {
    if (type_)
        return type_->name;
    return detail::typeNameOf(typeid(*this));
}

// Runs before ~Object, so the object is still registered while it leaves the lists. A negative
// index means it is in no such list.
Behaviour::~Behaviour() {
    Engine::removeLive(*this);
    if (Engine* e = Engine::currentOrNull()) {
        if (updateIndex_ >= 0)
            e->removeFromList(e->updaters_, updateIndex_);
        if (fixedIndex_ >= 0)
            e->removeFromList(e->fixedUpdaters_, fixedIndex_);
        if (!sequences_.empty())
            e->scheduler().stopAll(*this);
    }
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // Stored before the engine is told, so enabledChanged already sees the new state.
    enabled_ = enabled;
    if (Engine* e = Engine::currentOrNull())
        e->enabledChanged(*this);
}

SequenceId Behaviour::startSequence(Sequence sequence, std::string_view name) {
    Engine& e = Engine::current();
    if (!gameObject().activeInHierarchy()) {
        e.log().warning(fmt::format("sequence {}not started: {} ({}) is inactive",
                                    name.empty() ? "" : fmt::format("\"{}\" ", name), gameObject().path(), typeName()));
        return {};
    }
    return e.scheduler().start(*this, std::move(sequence), name);
}

// Makes the sequence by name, then goes through the other overload, so the inactive check comes
// after make has run. A behaviour without type information ends in the same error as an unknown
// name.
bool Behaviour::startSequence(std::string_view name) {
    Engine& e = Engine::current();
    const SequenceInfo* s = typeInfo() ? typeInfo()->findSequence(name) : nullptr;
    if (!s) {
        e.log().error(fmt::format("no sequence \"{}\" on {} ({})", name, gameObject().path(), typeName()));
        return false;
    }
    Sequence seq;
    if (!e.guard(this, fmt::format("sequence \"{}\"", name), [&] { seq = s->make(*this); }))
        return false;
    return static_cast<bool>(startSequence(std::move(seq), name));
}

void Behaviour::stopSequence(SequenceId id) {
    Engine::current().scheduler().stop(id);
}
void Behaviour::stopAllSequences() {
    Engine::current().scheduler().stopAll(*this);
}

void Behaviour::invoke(std::string_view method, double seconds) {
    Engine& e = Engine::current();
    // Checked at scheduling time, so a wrong name is logged now, not when the delay ends.
    const MethodInfo* m = typeInfo() ? typeInfo()->findMethod(method) : nullptr;
    if (!m || m->arg != ArgKind::None) {
        e.log().error(fmt::format("delayed call \"{}\" on {} ({}): no such method without arguments", method, gameObject().path(),
                                  typeName()));
        return;
    }
    e.scheduler().invoke(*this, method, seconds);
}

void Behaviour::cancelInvoke() {
    Engine::current().scheduler().cancelInvokes(*this);
}
void Behaviour::cancelInvoke(std::string_view method) {
    // An empty name cancels nothing; the overload without arguments is the one that cancels all.
    if (!method.empty())
        Engine::current().scheduler().cancelInvokes(*this, method);
}
bool Behaviour::isInvoking(std::string_view method) const {
    return Engine::current().scheduler().isInvoking(*this, method);
}

GameObject::GameObject(std::string n, int scene) : name(std::move(n)), scene_(scene) {
    // Added first, so the reverse teardown below destroys it last and other components can still
    // reach it.
    transform_ = &addComponent<Transform>();
}

GameObject::~GameObject() {
    // Components go in reverse order so that nothing outlives what was added before it.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    Engine::current().activeChanged(*this);
}

// type must not be null, but type_ may end up so when the type isn't registered; typeName copes
// with that.
void GameObject::attach(std::unique_ptr<Component> c, std::uint8_t hooks, const std::type_info* type) {
    c->owner_ = this;
    c->type_ = Registry::global().find(*type);
    c->exactType_ = type;
    c->hooks_ = hooks;
    // Taken before the move empties c; the component itself stays put on the heap.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (Engine* e = Engine::currentOrNull())
        e->componentAdded(*this, ref);
}

Component& GameObject::addComponent(const TypeInfo& type) {
    if (!type.create)
        throw std::logic_error(fmt::format("type {} cannot be created", type.name));
    auto c = type.create();
    Component& ref = *c;
    c->owner_ = this;
    c->type_ = &type;
    c->exactType_ = &typeid(ref);
    c->hooks_ = type.hooks;
    components_.push_back(std::move(c));
    if (Engine* e = Engine::currentOrNull())
        e->componentAdded(*this, ref);
    return ref;
}

std::string GameObject::path() const {
    std::string p = "/" + name;
    // Prepends each ancestor's name, giving "/Root/Arm/Hand". Names aren't checked for uniqueness
    // here, so a path is no unique key.
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = "/" + t->gameObject().name + p;
    return p;
}

bool GameObject::survivesLoads() const {
    Engine* e = Engine::currentOrNull();
    return e && scene_ == e->persistentSceneHandle();
}

}  // namespace engine
