/*
 * Answers questions about registered types, turns numbers to and from text, and runs the calls
 * bound to events. Types enter the registry through insert(), which files each one by name and by
 * C++ type; look-ups on a TypeInfo then search its own entries before its bases.
 * EventList::invoke() hands each bound call to runCall(), which picks the argument, limits nesting
 * and runs the method under the engine's guard, and then calls the listeners.
 */
#include "platform/core/registry.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace engine {

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// The value is narrowed to float before printing: 0.1f held in a double would otherwise print as
// 0.10000000149011612.
std::string formatFloat(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    // Shortest text that reads back as the same float ("10", "0.1", "1e+20").
    return fmt::format("{}", static_cast<float>(v));
}

bool parseFloatText(std::string_view text, double& out) {
    std::string s(text);
    // On empty text strtod stops at the terminator at once, so without this test "" would pass as
    // 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// The whole text must be the number: "12a" fails although `out` already holds 12. Leading spaces
// and a plus sign are refused, and a value out of range fails with `out` untouched.
bool parseIntText(std::string_view text, long long& out) {
    if (text.empty())
        return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool TypeInfo::isA(std::type_index t) const {
    if (type == t)
        return true;
    for (const auto& a : ancestors)
        if (a == t)
            return true;
    return false;
}

void TypeInfo::indexFields() {
    fieldIndex.clear();
    // try_emplace keeps the first position when a name occurs twice, the same field the scan in
    // findField() would answer.
    for (std::size_t i = 0; i < fields.size(); ++i) fieldIndex.try_emplace(fields[i].name, i);
    indexedFields = fields.size();
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    // Fields added after the index was built (none are, by registration) make it a scan.
    if (indexedFields == fields.size()) {
        if (auto it = fieldIndex.find(n); it != fieldIndex.end())
            return &fields[it->second];
    } else {
        for (const auto& f : fields)
            if (f.name == n)
                return &f;
    }
    // Bases are kept nearest first and each searches its own bases in turn, so a nearer type's
    // field hides one of the same name further up.
    for (const TypeInfo* b : bases)
        if (const FieldInfo* f = b->findField(n))
            return f;
    return nullptr;
}

// The answer points into the type's `methods` vector, and an EventCall may hold on to it, so
// adding methods later can leave it dangling.
const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n)
            return &m;
    for (const TypeInfo* b : bases)
        if (const MethodInfo* m = b->findMethod(n))
            return m;
    return nullptr;
}

const SequenceInfo* TypeInfo::findSequence(std::string_view n) const {
    for (const auto& s : sequences)
        if (s.name == n)
            return &s;
    for (const TypeInfo* b : bases)
        if (const SequenceInfo* s = b->findSequence(n))
            return s;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    for (const auto& f : fields) out.push_back(&f);
    // A base can be reached twice, as Component is both directly and through Behaviour; the name
    // test keeps one copy and also lets a type's own field hide an inherited one.
    for (const TypeInfo* b : bases)
        for (const FieldInfo* f : b->allFields())
            if (std::none_of(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f->name; }))
                out.push_back(f);
    return out;
}

Registry& Registry::global() {
    static Registry r;
    return r;
}

Registry::Registry() {
    // Objects themselves take a few bound calls, as scenes bind them to buttons.
    auto go = std::make_unique<TypeInfo>();
    go->name = "GameObject";
    go->type = typeid(GameObject);
    go->isComponent = false;
    go->isInstance = [](const Object& o) { return dynamic_cast<const GameObject*>(&o) != nullptr; };
    MethodInfo setActive;
    setActive.name = "SetActive";
    setActive.arg = ArgKind::Bool;
    setActive.call = [](Object& self, const Arg& a) {
        detail::boundTarget<GameObject>(self).setActive(detail::ArgOf<bool>::from(a));
    };
    go->methods.push_back(std::move(setActive));
    gameObject_ = &insert(std::move(go));

    // Component goes first because add() links only bases that are already registered; Transform
    // and Behaviour would otherwise lack it in `bases`.
    add<Component>("Component");
    add<Transform>("Transform");
    TypeInfo& behaviour = add<Behaviour>("Behaviour");
    MethodInfo setEnabled;
    setEnabled.name = "setEnabled";
    setEnabled.arg = ArgKind::Bool;
    setEnabled.call = [](Object& self, const Arg& a) {
        detail::boundTarget<Behaviour>(self).setEnabled(detail::ArgOf<bool>::from(a));
    };
    behaviour.methods.push_back(std::move(setEnabled));
}

// Each TypeInfo lives in its own allocation, so the returned reference and the map pointers stay
// valid when `types_` grows.
TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

void Registry::resetStatics() const {
    // Only a type's own fields are visited; inherited statics are reset through the base that
    // registered them.
    for (const auto& t : types_)
        for (const auto& f : t->fields)
            if (f.isStatic && f.reset)
                f.reset();
}

// ---------------------------------------------------------------- event lists

namespace {
// The case numbers are positions in the Arg variant, so the two must change together.
ArgKind kindOf(const Arg& a) {
    switch (a.index()) {
        case 1:
            return ArgKind::Bool;
        case 2:
            return ArgKind::Int;
        case 3:
            return ArgKind::Float;
        case 4:
            return ArgKind::String;
        case 5:
            return ArgKind::Object;
        default:
            return ArgKind::None;
    }
}

// Bound calls that trigger bound calls (a button pressing another) nest; a loop of them
// is cut off here rather than running the stack out. The depth is the engine's own.
constexpr int kMaxCallDepth = 32;
struct BoundCallNesting {
    int depth = 0;
};

void runCall(Engine& e, const EventCall& call, const Arg* dynamicArg) {
    Object* target = call.target.get();
    // Tested before the target, since the warning below reads the method's name.
    if (!call.method)
        return;
    if (!target) {
        e.log().warning(fmt::format("bound call {}: its target is gone", call.method->name));
        return;
    }
    // An event's own value (a slider's new value, a field's text) goes only to calls that
    // take that kind of argument and have none of their own.
    const Arg& arg = (!call.hasArg && dynamicArg && kindOf(*dynamicArg) == call.method->arg) ? *dynamicArg : call.arg;
    int& depth = e.local<BoundCallNesting>().depth;
    // Calls entered at depths 0 to 31 run; one more level down is refused.
    if (depth >= kMaxCallDepth) {
        e.log().error(fmt::format("bound call {} not run: calls nested more than {} deep (a loop of events?)", call.method->name,
                                  kMaxCallDepth));
        return;
    }
    ++depth;
    if (e.onBoundCall)
        e.onBoundCall(*target, *call.method, arg);
    if (auto* g = dynamic_cast<GameObject*>(target)) {
        e.guard(nullptr, fmt::format("GameObject.{} on {}", call.method->name, g->path()),
                [&] { call.method->call(*target, arg); });
    } else {
        e.guard(dynamic_cast<Component*>(target), call.method->name, [&] { call.method->call(*target, arg); });
    }
    --depth;
}
}  // namespace

void EventList::invoke() const {
    Engine& e = Engine::current();
    auto copy = calls;  // a call may edit the list it came from
    for (const auto& c : copy) runCall(e, c, nullptr);
    // Copied only after the bound calls have run, so a listener they add is called in this round,
    // while one added by a listener waits for the next.
    auto ls = listeners_;
    for (const auto& l : ls) e.guard(nullptr, "event listener", [&] { l(Arg{}); });
}

// Listeners receive `value` whatever its kind, but a bound call taking an int ignores a float and
// keeps its own `arg`.
void EventList::invoke(const Arg& value) const {
    Engine& e = Engine::current();
    auto copy = calls;
    for (const auto& c : copy) runCall(e, c, &value);
    auto ls = listeners_;
    for (const auto& l : ls) e.guard(nullptr, "event listener", [&] { l(value); });
}

}  // namespace engine
