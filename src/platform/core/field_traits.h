#pragma once

// How each kind of field reads from a scene file, copies and prints. Included by
// registry.h; not meant to be included on its own. In order: the concepts for enums,
// records and assets; numbers in range (detail::integerIn); FieldTraits for bool, int,
// float, string and enums; vectors and colours (also as lists of numbers); references
// ("#id", "#id:Type"); assets by name; event lists; lists; records; the field accessors
// the registry builds; method arguments.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class GameObject;

// Enums used as fields declare their names by ADL:
//   inline std::span<const std::string_view> enumNames(ButtonType);
// Values are 0 .. names.size() - 1.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

// Plain structs used as fields (lists of records in a scene) describe themselves:
//   static void describeRecord(engine::RecordBuilder<AdUnit>& r) { r.field("id", &AdUnit::id); }
template <class R>
class RecordBuilder;

template <class R>
concept Record = requires(RecordBuilder<R>& b) {
    R::describeRecord(b);
};

// Asset types (clips, materials, textures, sprites) are shared by name.
template <class A>
concept AssetType = requires {
    A::kAssetKind;
};

std::string formatFloat(double v);
bool parseFloatText(std::string_view text, double& out);
bool parseIntText(std::string_view text, long long& out);

template <class T>
struct FieldTraits;

namespace detail {
// Whether `j` is an integer from `lo` to `hi`. The value is compared as written: one past
// the 64-bit range or 2^32 + 5 never wraps or truncates into the range first.
inline bool integerIn(const Json& j, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        v = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else {
        return false;
    }
    return v >= lo && v <= hi;
}

// "[3]": the path part of a list item in messages.
inline std::string indexPart(std::size_t i) {
    std::string part = "[";
    part.append(std::to_string(i)).append("]");
    return part;
}

inline std::string describeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an integer";
    }
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static constexpr ScalarKind scalar = ScalarKind::Bool;
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_boolean())
            c.error("expected true or false, got " + detail::describeJson(j));
    }
    static void assign(bool& v, const Json& j, FieldAssign&) { v = j.get<bool>(); }
    static void copy(bool& d, const bool& s, CopyMap&) { d = s; }
    static std::string text(const bool& v) { return v ? "true" : "false"; }
    static bool setText(bool& v, std::string_view t) {
        if (t == "true" || t == "1")
            return v = true, true;
        if (t == "false" || t == "0")
            return v = false, true;
        return false;
    }
};

template <>
struct FieldTraits<std::int32_t> {
    static constexpr ScalarKind scalar = ScalarKind::Int;
    static void validate(const Json& j, FieldCheck& c) {
        if (!detail::integerIn(j, INT32_MIN, INT32_MAX))
            c.error("expected a 32-bit integer, got " + (j.is_number() ? j.dump() : detail::describeJson(j)));
    }
    static void assign(std::int32_t& v, const Json& j, FieldAssign&) { v = static_cast<std::int32_t>(j.get<std::int64_t>()); }
    static void copy(std::int32_t& d, const std::int32_t& s, CopyMap&) { d = s; }
    static std::string text(const std::int32_t& v) { return std::to_string(v); }
    static bool setText(std::int32_t& v, std::string_view t) {
        long long x;
        if (!parseIntText(t, x) || x < INT32_MIN || x > INT32_MAX)
            return false;
        v = static_cast<std::int32_t>(x);
        return true;
    }
};

template <>
struct FieldTraits<float> {
    static constexpr ScalarKind scalar = ScalarKind::Float;
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_number())
            c.error("expected a number, got " + detail::describeJson(j));
    }
    static void assign(float& v, const Json& j, FieldAssign&) { v = j.get<float>(); }
    static void copy(float& d, const float& s, CopyMap&) { d = s; }
    static std::string text(const float& v) { return formatFloat(v); }
    static bool setText(float& v, std::string_view t) {
        double x;
        if (!parseFloatText(t, x))
            return false;
        v = static_cast<float>(x);
        return true;
    }
};

template <>
struct FieldTraits<std::string> {
    static constexpr ScalarKind scalar = ScalarKind::String;
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_string())
            c.error("expected a string, got " + detail::describeJson(j));
    }
    static void assign(std::string& v, const Json& j, FieldAssign&) { v = j.get<std::string>(); }
    static void copy(std::string& d, const std::string& s, CopyMap&) { d = s; }
    static std::string text(const std::string& v) { return v; }
    static bool setText(std::string& v, std::string_view t) { return v = std::string(t), true; }
};

template <NamedEnum E>
struct FieldTraits<E> {
    static constexpr ScalarKind scalar = ScalarKind::Enum;
    static std::span<const std::string_view> names() { return enumNames(E{}); }
    static void validate(const Json& j, FieldCheck& c) {
        auto n = names();
        if (j.is_string()) {
            const std::string& given = j.get_ref<const std::string&>();
            for (auto s : n)
                if (s == given)
                    return;
            std::string all;
            for (auto s : n) all += (all.empty() ? "" : ", ") + std::string(s);
            c.error("unknown value \"" + given + "\" (one of: " + all + ")");
        } else if (j.is_number_integer()) {
            if (!detail::integerIn(j, 0, static_cast<std::int64_t>(n.size()) - 1))
                c.error("value " + j.dump() + " is out of range");
        } else {
            c.error("expected a name or a number, got " + detail::describeJson(j));
        }
    }
    static void assign(E& v, const Json& j, FieldAssign&) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        auto n = names();
        const std::string& given = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < n.size(); ++i)
            if (n[i] == given)
                v = static_cast<E>(i);
    }
    static void copy(E& d, const E& s, CopyMap&) { d = s; }
    static std::string text(const E& v) {
        auto n = names();
        auto i = static_cast<std::size_t>(v);
        return i < n.size() ? std::string(n[i]) : std::to_string(static_cast<long long>(v));
    }
    static bool setText(E& v, std::string_view t) {
        auto n = names();
        for (std::size_t i = 0; i < n.size(); ++i)
            if (n[i] == t)
                return v = static_cast<E>(i), true;
        long long x;
        if (parseIntText(t, x) && x >= 0 && x < static_cast<long long>(n.size()))
            return v = static_cast<E>(x), true;
        return false;
    }
};

namespace detail {
template <std::size_t N>
void validateNumbers(const Json& j, FieldCheck& c, std::size_t minN = N) {
    if (!j.is_array() || j.size() < minN || j.size() > N) {
        c.error("expected a list of " + (minN == N ? std::to_string(N) : std::to_string(minN) + " or " + std::to_string(N)) +
                " numbers, got " + (j.is_array() ? std::to_string(j.size()) + " items" : describeJson(j)));
        return;
    }
    for (const auto& x : j)
        if (!x.is_number())
            return c.error("expected numbers only, got " + describeJson(x));
}
}  // namespace detail

// Fields of numbers (vectors, colours, lists of numbers) also read and write as a list of
// numbers: `numbers` and `setNumbers`, and `components` names them for vectors and colours.
template <>
struct FieldTraits<Vector3> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static constexpr std::array<std::string_view, 3> components{"x", "y", "z"};
    static void validate(const Json& j, FieldCheck& c) { detail::validateNumbers<3>(j, c); }
    static void assign(Vector3& v, const Json& j, FieldAssign&) { v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
    static void copy(Vector3& d, const Vector3& s, CopyMap&) { d = s; }
    static std::vector<double> numbers(const Vector3& v) { return {v.x, v.y, v.z}; }
    static bool setNumbers(Vector3& v, const std::vector<double>& n) {
        if (n.size() != 3)
            return false;
        v = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
        return true;
    }
};

template <>
struct FieldTraits<Vector2> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static constexpr std::array<std::string_view, 2> components{"x", "y"};
    static void validate(const Json& j, FieldCheck& c) { detail::validateNumbers<2>(j, c); }
    static void assign(Vector2& v, const Json& j, FieldAssign&) { v = {j[0].get<float>(), j[1].get<float>()}; }
    static void copy(Vector2& d, const Vector2& s, CopyMap&) { d = s; }
    static std::vector<double> numbers(const Vector2& v) { return {v.x, v.y}; }
    static bool setNumbers(Vector2& v, const std::vector<double>& n) {
        if (n.size() != 2)
            return false;
        v = {static_cast<float>(n[0]), static_cast<float>(n[1])};
        return true;
    }
};

// Colours are [r, g, b] or [r, g, b, a], components 0 to 1.
template <>
struct FieldTraits<Color> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static void validate(const Json& j, FieldCheck& c) { detail::validateNumbers<4>(j, c, 3); }
    static void assign(Color& v, const Json& j, FieldAssign&) {
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
    }
    static void copy(Color& d, const Color& s, CopyMap&) { d = s; }
    static constexpr std::array<std::string_view, 4> components{"r", "g", "b", "a"};
    static std::vector<double> numbers(const Color& v) { return {v.r, v.g, v.b, v.a}; }
    static bool setNumbers(Color& v, const std::vector<double>& n) {
        if (n.size() != 4)
            return false;
        v = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), static_cast<float>(n[3])};
        return true;
    }
};

// References: "#id" (an object, or the first component of the wanted type on it),
// "#id:Type" (that component), or null. Whatever the resolver answers becomes the field
// only if it is a T: an object of another type leaves the field unset.
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static void validate(const Json& j, FieldCheck& c) {
        if (j.is_null())
            return;
        if (!j.is_string())
            return c.error("expected a reference \"#id\" or \"#id:Type\", got " + detail::describeJson(j));
        c.checkRef(j.get_ref<const std::string&>(), typeid(T));
    }
    static void assign(Ref<T>& v, const Json& j, FieldAssign& a) {
        v = j.is_null() ? Ref<T>() : Ref<T>(dynamic_cast<T*>(a.resolve(j.get_ref<const std::string&>(), typeid(T))));
    }
    static void copy(Ref<T>& d, const Ref<T>& s, CopyMap& m) { d = Ref<T>(dynamic_cast<T*>(m.remap(s.get()))); }
    // An object for a field of components stands for its first component of that type; a
    // component for a field of objects, for its object.
    static bool setObject(Ref<T>& v, Object* o) {
        if (!o)
            return v.reset(), true;
        T* target = dynamic_cast<T*>(o);
        if constexpr (std::is_same_v<T, GameObject>) {
            if (!target)
                if (auto* c = dynamic_cast<Component*>(o))
                    target = &c->gameObject();
        } else {
            if (!target)
                if (auto* g = dynamic_cast<GameObject*>(o))
                    target = g->template getComponent<T>();
            if (!target)
                if (auto* c = dynamic_cast<Component*>(o))
                    target = c->gameObject().template getComponent<T>();
        }
        if (!target)
            return false;
        const char* label = v.label();
        v = Ref<T>(target);
        v.setLabel(label);
        return true;
    }
};

// Assets by name; null or "" for none.
template <AssetType A>
struct FieldTraits<std::shared_ptr<A>> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static void validate(const Json& j, FieldCheck& c) {
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty()))
            return;
        if (!j.is_string()) {
            // Built by appending: GCC 12 warns falsely about a chain of + on a temporary.
            std::string message = "expected the name of a ";
            message.append(A::kAssetKind).append(", got ").append(detail::describeJson(j));
            return c.error(message);
        }
        c.checkAsset(typeid(A), j.get_ref<const std::string&>());
    }
    static void assign(std::shared_ptr<A>& v, const Json& j, FieldAssign& a) {
        if (j.is_null() || j.get_ref<const std::string&>().empty())
            return v.reset();
        v = std::static_pointer_cast<A>(a.asset(typeid(A), j.get_ref<const std::string&>()));
    }
    static void copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, CopyMap&) { d = s; }
    static std::string assetName(const std::shared_ptr<A>& v) { return v ? v->name : std::string(); }
};

template <>
struct FieldTraits<EventList> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_array())
            return c.error("expected a list of calls, got " + detail::describeJson(j));
        for (std::size_t i = 0; i < j.size(); ++i) {
            c.pushPath(detail::indexPart(i));
            c.checkCall(j[i]);
            c.popPath();
        }
    }
    static void assign(EventList& v, const Json& j, FieldAssign& a) {
        v.calls.clear();
        for (const auto& call : j) v.calls.push_back(a.call(call));
    }
    static void copy(EventList& d, const EventList& s, CopyMap& m) {
        d.calls = s.calls;
        for (auto& call : d.calls) {
            call.target = Ref<Object>(m.remap(call.target.get()));
            if (auto* r = std::get_if<Ref<Object>>(&call.arg))
                *r = Ref<Object>(m.remap(r->get()));
        }
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_array())
            return c.error("expected a list, got " + detail::describeJson(j));
        for (std::size_t i = 0; i < j.size(); ++i) {
            c.pushPath(detail::indexPart(i));
            FieldTraits<T>::validate(j[i], c);
            c.popPath();
        }
    }
    static void assign(std::vector<T>& v, const Json& j, FieldAssign& a) {
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            T item{};
            FieldTraits<T>::assign(item, j[i], a);
            v[i] = std::move(item);
        }
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, CopyMap& m) {
        d.clear();
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::copy(d[i], s[i], m);
    }
};

namespace detail {
template <class F, class Access>
FieldInfo makeField(std::string name, Access access);
}

template <class R>
class RecordBuilder {
public:
    template <class F>
    RecordBuilder& field(std::string name, F R::*member) {
        fields_.push_back(
            detail::makeField<F>(std::move(name), [member](void* self) -> F& { return static_cast<R*>(self)->*member; }));
        return *this;
    }
    std::vector<FieldInfo>& fields() { return fields_; }

private:
    std::vector<FieldInfo> fields_;
};

template <Record R>
struct FieldTraits<R> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    static const std::vector<FieldInfo>& fields() {
        static const std::vector<FieldInfo> f = [] {
            RecordBuilder<R> b;
            R::describeRecord(b);
            return std::move(b.fields());
        }();
        return f;
    }
    static const FieldInfo* find(const std::string& n) {
        for (const auto& f : fields())
            if (f.name == n)
                return &f;
        return nullptr;
    }
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_object())
            return c.error("expected an object, got " + detail::describeJson(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = find(it.key());
            c.pushPath("." + it.key());
            if (!f)
                c.error("unknown field");
            else
                f->validate(it.value(), c);
            c.popPath();
        }
    }
    static void assign(R& v, const Json& j, FieldAssign& a) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (const FieldInfo* f = find(it.key()))
                f->assign(&v, it.value(), a);
    }
    static void copy(R& d, const R& s, CopyMap& m) {
        for (const auto& f : fields()) f.copy(&d, &s, m);
    }
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class F, class Access>
FieldInfo makeField(std::string name, Access access) {
    using Traits = FieldTraits<F>;
    FieldInfo f;
    f.name = std::move(name);
    f.scalar = Traits::scalar;
    f.validate = [](const Json& j, FieldCheck& c) { Traits::validate(j, c); };
    f.assign = [access](void* self, const Json& j, FieldAssign& a) { Traits::assign(access(self), j, a); };
    f.copy = [access](void* d, const void* s, CopyMap& m) { Traits::copy(access(d), access(const_cast<void*>(s)), m); };
    if constexpr (Traits::scalar != ScalarKind::None) {
        f.text = [access](const void* self) { return Traits::text(access(const_cast<void*>(self))); };
        f.setText = [access](void* self, std::string_view t) { return Traits::setText(access(self), t); };
    }
    if constexpr (NamedEnum<F>)
        for (auto n : Traits::names()) f.enumNames.emplace_back(n);
    if constexpr (requires(const F& v) { Traits::numbers(v); }) {
        if constexpr (requires { Traits::components; })
            for (auto n : Traits::components) f.components.emplace_back(n);
        f.numbers = [access](const void* self) { return Traits::numbers(access(const_cast<void*>(self))); };
        f.setNumbers = [access](void* self, const std::vector<double>& n) { return Traits::setNumbers(access(self), n); };
    }
    if constexpr (requires(const F& v) { Traits::assetName(v); })
        f.assetName = [access](const void* self) { return Traits::assetName(access(const_cast<void*>(self))); };
    if constexpr (IsRef<F>::value) {
        f.objectAt = [access](const void* self, std::optional<std::size_t> i) -> Object* {
            return i ? nullptr : access(const_cast<void*>(self)).get();
        };
        f.holdsReference = [access](const void* self, std::optional<std::size_t> i) {
            return !i && access(const_cast<void*>(self)).rawSerial() != 0;
        };
        f.setObject = [access](void* self, Object* o) { return Traits::setObject(access(self), o); };
    } else if constexpr (requires { typename F::value_type; } && !std::is_same_v<F, std::string>) {
        if constexpr (IsRef<typename F::value_type>::value) {
            f.objectAt = [access](const void* self, std::optional<std::size_t> i) -> Object* {
                auto& v = access(const_cast<void*>(self));
                if (!i || *i >= v.size())
                    return nullptr;
                return v[*i].get();
            };
            f.holdsReference = [access](const void* self, std::optional<std::size_t> i) {
                auto& v = access(const_cast<void*>(self));
                return i && *i < v.size() && v[*i].rawSerial() != 0;
            };
        }
    }
    return f;
}

// Method arguments.
template <class P>
struct ArgOf;
template <>
struct ArgOf<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static const std::type_info* objectType() { return nullptr; }
    static bool from(const Arg& a) { return std::holds_alternative<bool>(a) && std::get<bool>(a); }
};
template <>
struct ArgOf<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static const std::type_info* objectType() { return nullptr; }
    static int from(const Arg& a) {
        if (auto* i = std::get_if<int>(&a))
            return *i;
        if (auto* f = std::get_if<float>(&a))
            return static_cast<int>(*f);
        return 0;
    }
};
template <>
struct ArgOf<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static const std::type_info* objectType() { return nullptr; }
    static float from(const Arg& a) {
        if (auto* f = std::get_if<float>(&a))
            return *f;
        if (auto* i = std::get_if<int>(&a))
            return static_cast<float>(*i);
        return 0.0f;
    }
};
template <>
struct ArgOf<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::type_info* objectType() { return nullptr; }
    static std::string from(const Arg& a) {
        if (auto* s = std::get_if<std::string>(&a))
            return *s;
        return {};
    }
};
template <class T>
struct ArgOf<Ref<T>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static const std::type_info* objectType() { return &typeid(T); }
    // An object argument may name the object or one of its components.
    static Ref<T> from(const Arg& a) {
        auto* r = std::get_if<Ref<Object>>(&a);
        Object* o = r ? r->get() : nullptr;
        if (!o)
            return {};
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* g = dynamic_cast<GameObject*>(o))
                return Ref<T>(g);
            if (auto* c = dynamic_cast<Component*>(o))
                return Ref<T>(&c->gameObject());
            return {};
        } else {
            if (auto* t = dynamic_cast<T*>(o))
                return Ref<T>(t);
            if (auto* g = dynamic_cast<GameObject*>(o))
                return Ref<T>(g->template getComponent<T>());
            if (auto* c = dynamic_cast<Component*>(o))
                return Ref<T>(c->gameObject().template getComponent<T>());
            return {};
        }
    }
};

}  // namespace detail
}  // namespace engine
