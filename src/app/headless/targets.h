#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

#include "app/headless/lexer.h"

namespace engine {
class Button;
}

// The one place where a scenario's names for things become objects of the running game.
//
//   /Canvas/Pause Panel/Resume   an object, by names from a scene root
//   Type                         the object carrying the first component of that type
//   Type.field, Type.field[i]    the object (or component) that field of the first Type holds
//   tag:NAME                     the first object active in the hierarchy with that tag
//   Type.method, Type.method(A)  (press only) the first button whose click list calls it
//
// "The first component of Type" is the first in hierarchy order on an object active in the
// hierarchy, else the first at all; the active scene comes before the objects that survive
// loads.
namespace app::headless {

// A command that cannot run (bad syntax, a name that means nothing): the runner prints it
// as `FILE:LINE: error: …` and ends the file.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game has nothing the target could mean right now (no such object, no component of
// that kind on it). An error for most commands; `until` keeps waiting, and `try press`
// lets it pass.
class LookupFailure : public ScenarioError {
public:
    using ScenarioError::ScenarioError;
};

struct TargetSpec {
    enum class Kind { Path, Tag, Type, Field, Call };
    Kind kind = Kind::Path;
    std::string written;  // as the scenario wrote it, for messages
    std::string name;     // the path, the tag or the type's name
    std::string member;   // the field or the method
    std::optional<std::size_t> index;
    std::optional<Token> arg;  // Type.method(ARG)
};

// Reads a target. `Type.member` becomes a Call when `calls` is true and Type has a method
// of that name (else a Field). Throws ScenarioError on bad syntax.
TargetSpec parseTarget(const Token& token, bool calls, const engine::Registry& registry);

struct Resolved {
    engine::GameObject* object = nullptr;
    engine::Component* component = nullptr;  // set when the target names one
};

class Lookup {
public:
    explicit Lookup(engine::Engine& e) : engine_(e) {}

    // The object (and component) a target means; throws ScenarioError when it means nothing.
    Resolved resolve(const TargetSpec& t) const;
    // The same, but nothing found is an empty answer (bad names still throw).
    std::optional<Resolved> find(const TargetSpec& t) const;

    // A registered type by name; throws when unknown.
    const engine::TypeInfo& type(std::string_view name) const;
    // The first component of `type` (see above), or null.
    engine::Component* first(const engine::TypeInfo& type) const;

    // The component of type C the target stands for: the one it names, or else the first C
    // on its object; null when there is none.
    template <class C>
    static C* componentOf(const Resolved& r) {
        if (auto* c = dynamic_cast<C*>(r.component))
            return c;
        return r.object ? r.object->getComponent<C>() : nullptr;
    }

    // Buttons whose click list calls the method of a Call target (with its argument when one
    // is given), in hierarchy order.
    std::vector<engine::Button*> buttonsCalling(const TargetSpec& call) const;

    // The argument of a bound call, read for `method`. Throws when it doesn't fit.
    engine::Arg argument(const Token& token, const engine::MethodInfo& method) const;

    // How messages show a resolved target: its path, after the target as written when
    // that is something else.
    static std::string describe(const Resolved& r);
    static std::string describe(const std::string& written, const Resolved& r);

private:
    std::string explainMissingPath(const std::string& path) const;
    engine::Engine& engine_;
};

// Two bound-call arguments are the same (floats within 1e-4; objects by the object they
// stand for).
bool sameArgument(const engine::Arg& a, const engine::Arg& b);
std::string argumentText(const engine::Arg& a);

// A name a scenario may use for a type, field or member: a letter or '_', then letters,
// digits and '_'.
bool isIdentifier(std::string_view s);

// The object itself, or the object a component sits on; null for anything else.
engine::GameObject* objectOf(engine::Object* o);

}  // namespace app::headless
