/*
 * Turns a scenario's written targets into live objects, in two stages. parseTarget works from the
 * token and the type registry alone, so it can reject bad spelling and unknown names without
 * looking at the scene. Lookup then takes the resulting TargetSpec to the engine: find gives an
 * empty answer when the game has nothing to match, and resolve turns that into a LookupFailure
 * with a reason. Call targets leave this path, because they stand for buttons and go through
 * buttonsCalling, which compares click lists using argument and sameArgument.
 */
#include "app/headless/targets.h"

#include <cctype>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "platform/ui/button.h"

#include "app/headless/numbers.h"

namespace app::headless {

using engine::Arg;
using engine::ArgKind;

namespace {

// Shared failure for malformed spellings. An empty token is shown as a pair of quotes, since the
// message would otherwise begin with a blank.
[[noreturn]] void notATarget(const Token& t) {
    throw ScenarioError(fmt::format("{} is not a target (write /Path/To/Object, Type, Type.field, Type.field[i] or tag:NAME)",
                                    t.raw.empty() ? "\"\"" : t.raw));
}

// Where the argument of `Type.method(ARG)` starts in the token as written, skipping quoted parts.
std::size_t openParen(std::string_view raw) {
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // Inside quotes a backslash also consumes the next character, so an escaped quote does not
        // end the quoted part.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            return i;
        }
    }
    // No parenthesis outside quotes. parseTarget then looks in the token's text for a call that
    // was quoted as a whole.
    return std::string_view::npos;
}

}  // namespace

// The first characters decide the form: a slash means a path, tag: means a tag, and the rest must
// begin with a registered type name. Paths and tags are not checked against the game here; types,
// fields and methods are checked against the registry.
TargetSpec parseTarget(const Token& token, bool calls, const engine::Registry& registry) {
    TargetSpec t;
    t.written = token.raw;
    const std::string& s = token.text;
    if (s.empty())
        notATarget(token);
    if (s.front() == '/') {
        if (s.size() == 1)
            throw ScenarioError("the path / names no object; write /Root/Child");
        t.kind = TargetSpec::Kind::Path;
        t.name = s;
        return t;
    }
    // rfind with start 0 can only match at the front, so this is a prefix test. The tag is what
    // follows the four characters: tag:Player gives Player.
    if (s.rfind("tag:", 0) == 0) {
        if (s.size() == 4)
            throw ScenarioError("tag: needs a name, e.g. tag:Player or tag:\"First Trigger\"");
        t.kind = TargetSpec::Kind::Tag;
        t.name = s.substr(4);
        return t;
    }

    // Type, Type.member, Type.member[i], Type.member(ARG)
    std::string head = s;
    // The search uses the raw token because its quotes are still needed: they hide parentheses
    // that belong to text, and the argument is lexed again with them in place.
    if (std::size_t p = openParen(token.raw); p != std::string::npos) {
        if (token.raw.back() != ')')
            throw ScenarioError(fmt::format("{}: a bound call is written Type.method or Type.method(ARG)", token.raw));
        // Drops both parentheses. In Door.open(3) p is 9 and the size is 12, so one character from
        // position 10 is taken: 3. The check for a closing parenthesis above keeps the length from
        // going below zero.
        std::string inner = token.raw.substr(p + 1, token.raw.size() - p - 2);
        LexedLine lexed = lexLine(inner);
        if (!lexed.error.empty())
            throw ScenarioError(fmt::format("{}: {}", token.raw, lexed.error));
        if (lexed.tokens.size() > 1)
            throw ScenarioError(fmt::format("{}: a bound call takes one argument; quote text with blanks", token.raw));
        // Empty parentheses leave arg unset, so Type.method() goes on exactly like Type.method.
        if (lexed.tokens.size() == 1)
            t.arg = lexed.tokens.front();
        // The part before the parenthesis is lexed too, to get its text without quotes. Anything
        // other than one token leaves head empty, which the identifier check below rejects.
        LexedLine before = lexLine(token.raw.substr(0, p));
        head = before.tokens.size() == 1 ? before.tokens.front().text : std::string();
    } else if (std::size_t q = s.find('('); q != std::string::npos) {
        // The whole call was quoted: its argument is plain text.
        if (s.back() != ')')
            throw ScenarioError(fmt::format("{}: a bound call is written Type.method or Type.method(ARG)", token.raw));
        Token arg;
        // No second lexing here: quotes or blanks between the parentheses are part of the text.
        // raw gets the same value so that later messages can show the argument.
        arg.text = arg.raw = s.substr(q + 1, s.size() - q - 2);
        if (!arg.text.empty())
            t.arg = arg;
        head = s.substr(0, q);
    }

    std::string typeName = head, member;
    // Only the first dot splits. A further dot stays in the member and fails the identifier check.
    if (auto dot = head.find('.'); dot != std::string::npos) {
        typeName = head.substr(0, dot);
        member = head.substr(dot + 1);
        if (auto br = member.find('['); br != std::string::npos) {
            // An index belongs to a field and an argument to a method, so having both is refused.
            // Requiring the closing bracket also keeps the length below from underflowing: for
            // slots[2] br is 5 and the size 8, which leaves one character, 2.
            if (member.back() != ']' || t.arg)
                notATarget(token);
            t.index = readIndex(member.substr(br + 1, member.size() - br - 2), token);
            member = member.substr(0, br);
        }
        // Also catches a trailing dot: Type. has an empty member and stops here. An empty member
        // further down therefore means that no dot was written.
        if (!isIdentifier(member))
            notATarget(token);
    }
    if (!isIdentifier(typeName))
        notATarget(token);
    const engine::TypeInfo* type = registry.find(typeName);
    if (!type)
        throw ScenarioError(fmt::format("unknown type \"{}\" in {}", typeName, token.raw));
    t.name = typeName;
    if (member.empty()) {
        // Type(ARG) has an argument but no method to take it.
        if (t.arg)
            notATarget(token);
        t.kind = TargetSpec::Kind::Type;
        return t;
    }
    t.member = member;
    const engine::MethodInfo* method = type->findMethod(member);
    // An argument always makes this a call. Without one, a method is chosen only if the command
    // accepts calls and no index was written; it then wins over a field of the same name.
    if (t.arg || (calls && method && !t.index)) {
        if (!calls)
            throw ScenarioError(fmt::format("{} is a bound call; only press and try press take one", token.raw));
        // Only reachable with an argument, since the other way into this block already requires
        // the method to exist.
        if (!method)
            throw ScenarioError(fmt::format("{} has no bound method \"{}\"", typeName, member));
        t.kind = TargetSpec::Kind::Call;
        return t;
    }
    // Checking the field now makes a misspelled name a plain ScenarioError, which find and resolve
    // would otherwise meet only when the target is used. A method gets its own message, as it can
    // arrive here when calls is false or an index was given.
    if (!type->findField(member)) {
        if (method)
            throw ScenarioError(fmt::format("{}.{} is a method, not a field", typeName, member));
        throw ScenarioError(fmt::format("{} has no field \"{}\"", typeName, member));
    }
    t.kind = TargetSpec::Kind::Field;
    return t;
}

// ---------------------------------------------------------------- lookups

const engine::TypeInfo& Lookup::type(std::string_view name) const {
    const engine::TypeInfo* t = engine_.registry().find(name);
    if (!t)
        throw ScenarioError(fmt::format("unknown type \"{}\"", name));
    return *t;
}

engine::Component* Lookup::first(const engine::TypeInfo& type) const {
    return engine_.findFirst(type);
}

// Walks the path one name at a time from the scene roots to report the first part that fails. If
// /Canvas exists without a child Menu, then /Canvas/Menu/Play gives: /Canvas has no child named
// "Menu". The path must start with a slash, which parseTarget ensures, because the first character
// is dropped unseen.
std::string Lookup::explainMissingPath(const std::string& path) const {
    std::vector<engine::Transform*> level;
    for (engine::GameObject* r : engine_.roots()) level.push_back(&r->transform());
    std::string so_far;
    std::string_view rest = std::string_view(path).substr(1);
    while (true) {
        auto slash = rest.find('/');
        // For the last name slash is npos, and substr then takes all that is left.
        std::string head(rest.substr(0, slash));
        engine::Transform* next = nullptr;
        // Follows the first object with a matching name; siblings that share the name are not
        // tried.
        for (engine::Transform* t : level)
            if (t->gameObject().name == head) {
                next = t;
                break;
            }
        if (!next) {
            if (so_far.empty())
                return fmt::format("no object at {}: no scene root is named \"{}\"", path, head);
            return fmt::format("no object at {}: {} has no child named \"{}\"", path, so_far, head);
        }
        so_far += "/" + head;
        // Each name matched on this walk although the engine's own search found nothing, so there
        // is no single part to blame.
        if (slash == std::string_view::npos)
            return fmt::format("no object at {}", path);
        rest = rest.substr(slash + 1);
        level = next->children();
    }
}

// Nothing is remembered between calls, so one TargetSpec can be looked up again and again while
// the game changes.
std::optional<Resolved> Lookup::find(const TargetSpec& t) const {
    switch (t.kind) {
        case TargetSpec::Kind::Path:
            if (engine::GameObject* g = engine_.findByPath(t.name))
                return Resolved{g, nullptr};
            return std::nullopt;
        case TargetSpec::Kind::Tag:
            if (engine::GameObject* g = engine_.findWithTag(t.name))
                return Resolved{g, nullptr};
            return std::nullopt;
        case TargetSpec::Kind::Type: {
            const engine::TypeInfo& ty = type(t.name);
            // Types that are not components can be registered too; buttonsCalling accepts them,
            // but they have no first component to look for.
            if (!ty.isComponent)
                throw ScenarioError(fmt::format("{} is not a component type", t.name));
            if (engine::Component* c = first(ty))
                return Resolved{&c->gameObject(), c};
            return std::nullopt;
        }
        case TargetSpec::Kind::Field: {
            const engine::TypeInfo& ty = type(t.name);
            const engine::FieldInfo* f = ty.findField(t.member);
            if (!f)
                throw ScenarioError(fmt::format("{} has no field \"{}\"", t.name, t.member));
            // The kind of field is checked before an instance is looked for, so a field that
            // cannot hold an object is an error even while no component of the type exists.
            if (!f->objectAt)
                throw ScenarioError(fmt::format("{}.{} does not hold an object", t.name, t.member));
            // A static field is read with a null self and needs no component in the scene. Other
            // fields are read from the first component of the type, and without one the answer is
            // empty.
            const void* self = nullptr;
            if (!f->isStatic) {
                engine::Component* c = first(ty);
                if (!c)
                    return std::nullopt;
                self = static_cast<const void*>(c);
            }
            engine::Object* o = f->objectAt(self, t.index);
            // Casting a null pointer gives null, so an empty field passes both tests and ends as
            // nullopt, as does an object of some other kind. A component is kept beside its object
            // so that componentOf can prefer it.
            if (auto* c = dynamic_cast<engine::Component*>(o))
                return Resolved{&c->gameObject(), c};
            if (auto* g = dynamic_cast<engine::GameObject*>(o))
                return Resolved{g, nullptr};
            return std::nullopt;
        }
        case TargetSpec::Kind::Call:
            throw ScenarioError(fmt::format("{} is a bound call; only press and try press take one", t.written));
    }
    return std::nullopt;
}

Resolved Lookup::resolve(const TargetSpec& t) const {
    // The reason for a failure is worked out only after find comes back empty. Bad names have
    // already thrown ScenarioError by then; what follows are LookupFailures, which a waiting
    // command may treat as not yet.
    if (auto r = find(t))
        return *r;
    switch (t.kind) {
        case TargetSpec::Kind::Path:
            throw LookupFailure(explainMissingPath(t.name));
        case TargetSpec::Kind::Tag:
            throw LookupFailure(fmt::format("no object active in the hierarchy has the tag \"{}\"", t.name));
        case TargetSpec::Kind::Type:
            throw LookupFailure(fmt::format("no {} component exists", t.name));
        case TargetSpec::Kind::Field: {
            const engine::TypeInfo& ty = type(t.name);
            const engine::FieldInfo* f = ty.findField(t.member);
            // Separates two causes that find reports alike: no component to read the field from,
            // or a field that is empty. A static field can only have the second.
            if (f && !f->isStatic && !first(ty))
                throw LookupFailure(fmt::format("no {} component exists, so {} holds nothing", t.name, t.written));
            throw LookupFailure(fmt::format("{} holds nothing", t.written));
        }
        case TargetSpec::Kind::Call:
            break;
    }
    throw ScenarioError(fmt::format("{} names nothing", t.written));
}

std::string Lookup::describe(const Resolved& r) {
    if (!r.object)
        return "nothing";
    return r.object->path();
}

std::string Lookup::describe(const std::string& written, const Resolved& r) {
    // The path is added only when it says something new: tag:Player becomes tag:Player
    // (/World/Player), while a target written as that same path is shown once.
    std::string path = describe(r);
    return path == written ? path : fmt::format("{} ({})", written, path);
}

// ---------------------------------------------------------------- bound calls

Arg Lookup::argument(const Token& token, const engine::MethodInfo& method) const {
    // The method's declared kind decides how the text is read. Text that doesn't fit breaks out of
    // the switch to the shared error at the end, which names the expected kind.
    const std::string& s = token.text;
    switch (method.arg) {
        case ArgKind::None:
            throw ScenarioError(fmt::format("{} takes no argument", method.name));
        case ArgKind::Bool:
            // Only these two exact words count; True or 1 is refused.
            if (s == "true")
                return Arg{true};
            if (s == "false")
                return Arg{false};
            break;
        case ArgKind::Int: {
            long long v = 0;
            // The number is parsed in a wider type and then checked against the 32-bit range, so
            // 3000000000 is refused instead of wrapping to a negative value.
            if (engine::parseIntText(s, v) && v >= INT32_MIN && v <= INT32_MAX)
                return Arg{static_cast<int>(v)};
            break;
        }
        case ArgKind::Float: {
            double v = 0;
            if (engine::parseFloatText(s, v) && std::isfinite(v))
                return Arg{static_cast<float>(v)};
            break;
        }
        case ArgKind::String:
            return Arg{s};
        case ArgKind::Object: {
            // An object argument is itself a target. Calls are not allowed inside it, and resolve
            // throws if the object does not exist at this moment, so the result depends on the
            // running game.
            Resolved r = resolve(parseTarget(token, false, engine_.registry()));
            if (r.component)
                return Arg{engine::Ref<engine::Object>(r.component)};
            return Arg{engine::Ref<engine::Object>(r.object)};
        }
    }
    throw ScenarioError(fmt::format("{} takes {}, got {}", method.name, engine::argKindName(method.arg), token.raw));
}

// The wanted argument is read once, before the walk, so an unreadable one throws even when no
// button would match. When no button matches, the list is empty and the caller has to deal with
// it.
std::vector<engine::Button*> Lookup::buttonsCalling(const TargetSpec& call) const {
    const engine::TypeInfo& ty = type(call.name);
    const engine::MethodInfo* method = ty.findMethod(call.member);
    if (!method)
        throw ScenarioError(fmt::format("{} has no bound method \"{}\"", call.name, call.member));
    std::optional<Arg> wanted;
    if (call.arg)
        wanted = argument(*call.arg, *method);
    // A method of a type that is not a component is expected to be called on a GameObject, so for
    // those the target's class is tested instead of the registered type.
    const bool wantsObject = !ty.isComponent;
    std::vector<engine::Button*> out;
    engine_.forEachObject([&](engine::GameObject& g) {
        for (engine::Button* b : g.getComponents<engine::Button>()) {
            for (const engine::EventCall& c : b->onClick.calls) {
                engine::Object* target = c.target.get();
                // Entries without a method, or whose target no longer exists, cannot match.
                if (!c.method || c.method->name != call.member || !target)
                    continue;
                bool typeFits = wantsObject ? dynamic_cast<engine::GameObject*>(target) != nullptr : ty.isInstance(*target);
                if (!typeFits)
                    continue;
                // With no argument written, any entry for the method matches. An entry that
                // carries none is compared as an empty Arg, which equals no written argument.
                if (wanted && !sameArgument(c.hasArg ? c.arg : Arg{}, *wanted))
                    continue;
                out.push_back(b);
                // One matching entry is enough; going on could list the same button twice.
                break;
            }
        }
        return true;
    });
    return out;
}

bool sameArgument(const Arg& a, const Arg& b) {
    // Gives int and float one common form. The comma expression stores the value first and then
    // returns true.
    auto number = [](const Arg& x, double& out) {
        if (auto* i = std::get_if<int>(&x))
            return out = *i, true;
        if (auto* f = std::get_if<float>(&x))
            return out = *f, true;
        return false;
    };
    double x = 0, y = 0;
    // Numbers are compared before the kinds are, so int 2 equals float 2.00005. Two different ints
    // are at least 1 apart and never fall within the tolerance.
    if (number(a, x) && number(b, y))
        return std::fabs(x - y) <= 1e-4;
    // From here on both sides hold the same kind, which the std::get calls on b rely on.
    if (a.index() != b.index())
        return false;
    if (auto* r = std::get_if<engine::Ref<engine::Object>>(&a)) {
        // Both sides are reduced to their GameObject, so a component equals the object it sits on.
        // References that hold nothing are unequal, even to each other.
        engine::GameObject* ga = objectOf(r->get());
        engine::GameObject* gb = objectOf(std::get<engine::Ref<engine::Object>>(b).get());
        return ga && ga == gb;
    }
    if (auto* s = std::get_if<std::string>(&a))
        return *s == std::get<std::string>(b);
    if (auto* v = std::get_if<bool>(&a))
        return *v == std::get<bool>(b);
    return true;  // both without an argument
}

// Text is put in quotes so that the string "3" can be told from the number 3. A reference whose
// object no longer exists reads (gone), and a missing argument gives an empty string.
std::string argumentText(const Arg& a) {
    if (auto* v = std::get_if<bool>(&a))
        return *v ? "true" : "false";
    if (auto* i = std::get_if<int>(&a))
        return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a))
        return numberText(*f);
    if (auto* s = std::get_if<std::string>(&a))
        return inQuotes(*s);
    if (auto* r = std::get_if<engine::Ref<engine::Object>>(&a)) {
        engine::GameObject* g = objectOf(r->get());
        return g ? g->path() : "(gone)";
    }
    return "";
}

bool isIdentifier(std::string_view s) {
    // The cast matters: passing a negative char to the character functions is undefined, and bytes
    // above 127 can be negative.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

engine::GameObject* objectOf(engine::Object* o) {
    // A null pointer fails both casts and so comes back as null.
    if (auto* g = dynamic_cast<engine::GameObject*>(o))
        return g;
    if (auto* c = dynamic_cast<engine::Component*>(o))
        return &c->gameObject();
    return nullptr;
}

}  // namespace app::headless
