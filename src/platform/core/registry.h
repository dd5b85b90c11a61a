#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

// The type registry: every component type describes its fields, methods and sequences
// once. It serves the scene loader, delayed calls and sequences by name, bound events,
// the scenario runner and the desktop front end; nothing else looks up code by name.
namespace engine {

using Json = nlohmann::json;

enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* argKindName(ArgKind k);

// The argument of a bound call. Object arguments are objects or components.
using Arg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

enum class ScalarKind { None, Bool, Int, Float, String, Enum };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const std::type_info* argObjectType = nullptr;  // for Object arguments
    std::function<void(Object& self, const Arg& arg)> call;
};

struct SequenceInfo {
    std::string name;
    std::function<Sequence(Component& self)> make;
};

class FieldCheck;
class FieldAssign;
class CopyMap;

// One described field. `self` is the address of the owning component (as Component*)
// or record; static fields ignore it.
struct FieldInfo {
    std::string name;
    bool isStatic = false;
    ScalarKind scalar = ScalarKind::None;
    std::vector<std::string> enumNames;
    std::function<void(const Json&, FieldCheck&)> validate;
    std::function<void(void* self, const Json&, FieldAssign&)> assign;
    std::function<void(void* dst, const void* src, CopyMap&)> copy;
    // Scalars only: the value as text (bool true/false, numbers, strings, enum names).
    std::function<std::string(const void* self)> text;
    // Scalars only: sets the value from text; false if it doesn't parse.
    std::function<bool(void* self, std::string_view)> setText;
    // Reference fields and lists of them: the object held (at `index` for lists).
    std::function<Object*(const void* self, std::optional<std::size_t> index)> objectAt;
    // Reference fields and lists of them: a reference was set (its object may be gone since).
    std::function<bool(const void* self, std::optional<std::size_t> index)> holdsReference;
    // Single reference fields: points the field at `o` (an object, or a component of it, of
    // the kind the field takes), or clears it for null; false when `o` is of no such kind.
    std::function<bool(void* self, Object* o)> setObject;
    // Vectors, colours and lists of numbers: the numbers, in order. Vectors and colours name
    // their components (x y z, r g b a); a list of numbers leaves `components` empty.
    std::vector<std::string> components;
    std::function<std::vector<double>(const void* self)> numbers;
    // Sets them from as many numbers as `numbers` answers; false when the count is wrong.
    std::function<bool(void* self, const std::vector<double>&)> setNumbers;
    // Asset fields: the asset's name, or empty when none is set.
    std::function<std::string(const void* self)> assetName;
    std::function<void()> reset;  // statics: back to the initial value
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isComponent = true;
    std::uint8_t hooks = 0;
    std::vector<std::type_index> ancestors;  // every declared base, nearest first
    std::vector<const TypeInfo*> bases;      // the registered ones among them
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Object&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<SequenceInfo> sequences;
    // The own fields by name, for findField: the position of the first field of each name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view n) const { return std::hash<std::string_view>{}(n); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> fieldIndex;
    std::size_t indexedFields = 0;  // how many fields the index was built over

    bool isA(const std::type_info& t) const { return isA(std::type_index(t)); }
    bool isA(std::type_index t) const;
    // Own entries first, then those of the bases.
    const FieldInfo* findField(std::string_view n) const;
    // Builds fieldIndex over the fields as they are now; the registry does when it has
    // described the type.
    void indexFields();
    const MethodInfo* findMethod(std::string_view n) const;
    const SequenceInfo* findSequence(std::string_view n) const;
    std::vector<const FieldInfo*> allFields() const;
};

// ---- contexts the loader provides to field codecs ----

class FieldCheck {
public:
    virtual ~FieldCheck() = default;
    virtual void error(const std::string& message) = 0;
    // "#id" or "#id:Type" naming an object (want = GameObject) or a component of `want`.
    virtual void checkRef(const std::string& text, const std::type_info& want) = 0;
    virtual void checkAsset(const std::type_info& assetType, const std::string& name) = 0;
    virtual void checkCall(const Json& call) = 0;
    virtual void pushPath(std::string part) = 0;
    virtual void popPath() = 0;
};

struct EventCall;

class FieldAssign {
public:
    virtual ~FieldAssign() = default;
    virtual Object* resolve(const std::string& text, const std::type_info& want) = 0;
    virtual std::shared_ptr<void> asset(const std::type_info& assetType, const std::string& name) = 0;
    virtual EventCall call(const Json& call) = 0;
};

// Maps objects of an original hierarchy to their copies while cloning.
class CopyMap {
public:
    virtual ~CopyMap() = default;
    virtual Object* remap(Object* original) const = 0;
};

// ---- event lists ----

struct EventCall {
    Ref<Object> target;
    const MethodInfo* method = nullptr;
    Arg arg;
    bool hasArg = false;
};

// A list of bound calls (button clicks, value changes, timeline signals, animation
// events) plus listeners added by code. Each call runs under the engine's fault guard.
class EventList {
public:
    std::vector<EventCall> calls;

    void invoke() const;
    // Calls without a fixed argument whose method takes `value`'s kind receive it.
    void invoke(const Arg& value) const;
    void addListener(std::function<void()> f) {
        listeners_.push_back([f](const Arg&) { f(); });
    }
    void addListener(std::function<void(const Arg&)> f) { listeners_.push_back(std::move(f)); }
    void removeAllListeners() { listeners_.clear(); }
    bool empty() const { return calls.empty() && listeners_.empty(); }

private:
    std::vector<std::function<void(const Arg&)>> listeners_;
};

class Registry {
public:
    static Registry& global();

    // Registers T under `name` (idempotent). Bases... are T's declared ancestors,
    // nearest first; registered ones lend their fields and methods.
    template <class T, class... Bases>
    TypeInfo& add(std::string name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& t) const { return find(std::type_index(t)); }
    const TypeInfo* find(std::type_index t) const;
    template <class T>
    const TypeInfo* find() const {
        return find(typeid(T));
    }
    const TypeInfo& gameObjectType() const { return *gameObject_; }
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // Puts every registered static back to its initial value (a process start).
    void resetStatics() const;

private:
    Registry();
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*, TypeInfo::NameHash, std::equal_to<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    TypeInfo* gameObject_ = nullptr;
};

}  // namespace engine

#include "platform/core/field_traits.h"

namespace engine {

namespace detail {
// Calls built in code can name any object; check before treating it as a T.
template <class T>
T& boundTarget(Object& self) {
    if (auto* t = dynamic_cast<T*>(&self))
        return *t;
    throw std::logic_error("bound call on an object that is not a " + typeNameOf(typeid(T)));
}

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& field(std::string name, F C::*member) {
        FieldInfo f = detail::makeField<F>(
            std::move(name), [member](void* self) -> F& { return static_cast<T*>(static_cast<Component*>(self))->*member; });
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A static field, put back to `initial` whenever an engine starts.
    template <class F, class I = F>
    TypeBuilder& staticField(std::string name, F* ptr, I initial = I{}) {
        FieldInfo f = detail::makeField<F>(std::move(name), [ptr](void*) -> F& { return *ptr; });
        f.isStatic = true;
        F init = static_cast<F>(initial);
        f.reset = [ptr, init] { *ptr = init; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, R (C::*fn)()) {
        MethodInfo m;
        m.name = std::move(name);
        m.call = [fn](Object& self, const Arg&) { (detail::boundTarget<T>(self).*fn)(); };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class R, class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, R (C::*fn)(A)) {
        using P = std::remove_cvref_t<A>;
        MethodInfo m;
        m.name = std::move(name);
        m.arg = detail::ArgOf<P>::kind;
        m.argObjectType = detail::ArgOf<P>::objectType();
        m.call = [fn](Object& self, const Arg& a) { (detail::boundTarget<T>(self).*fn)(detail::ArgOf<P>::from(a)); };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& sequence(std::string name, Sequence (C::*fn)()) {
        SequenceInfo s;
        s.name = std::move(name);
        s.make = [fn](Component& self) { return (static_cast<T&>(self).*fn)(); };
        info_.sequences.push_back(std::move(s));
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
concept Describable = requires(TypeBuilder<T>& b) {
    T::describe(b);
};
}  // namespace detail

template <class T, class... Bases>
TypeInfo& Registry::add(std::string name) {
    if (auto it = byType_.find(typeid(T)); it != byType_.end())
        return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->hooks = detail::hookBits<T>();
    (info->ancestors.push_back(typeid(Bases)), ...);
    if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<Behaviour, T>)
        info->ancestors.push_back(typeid(Behaviour));
    if constexpr (!std::is_same_v<Component, T>)
        info->ancestors.push_back(typeid(Component));
    for (const auto& a : info->ancestors)
        if (const TypeInfo* b = find(a))
            info->bases.push_back(b);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    TypeInfo& ref = insert(std::move(info));
    if constexpr (detail::Describable<T>) {
        TypeBuilder<T> b(ref);
        T::describe(b);
    }
    ref.indexFields();
    return ref;
}

}  // namespace engine
