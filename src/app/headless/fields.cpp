/*
 * Turns a word such as Type.field[i].c into a FieldSpec, then reads or writes the live value it
 * names. parseField checks the word against the registry and settles what kind of value it is, and
 * FieldAccess relies on that choice when it picks a callback. The FieldAccess constructor binds
 * the spec to the running game: it leaves a component pointer for a registered field, a transform
 * pointer for a placement, or neither for a static. Placements go through the kPlacements table,
 * other fields through the callbacks in FieldInfo.
 */
#include "app/headless/fields.h"

#include <array>
#include <cctype>
#include <limits>

#include <fmt/format.h>

#include "platform/core/transform.h"

#include "app/headless/numbers.h"
#include "app/headless/targets.h"

namespace app::headless {

namespace {

std::vector<double> numbersOf(const engine::Vector3& v) {
    return {v.x, v.y, v.z};
}
std::vector<double> numbersOf(const engine::Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
// Narrows doubles to the engine's floats. Three entries are read without a size check, so the
// caller must pass at least three; further ones are ignored.
engine::Vector3 vectorOf(const std::vector<double>& n) {
    return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
}
// Needs at least four entries, in the order x, y, z, w that numbersOf gives out. The result is not
// normalized here.
engine::Quaternion quaternionOf(const std::vector<double>& n) {
    return engine::Quaternion{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                              static_cast<float>(n[3])};
}

// A transform's placement, read and written through its own accessors; `write` is null for
// what can only be read.
struct Placement {
    const char* name;
    std::size_t size;  // 3, or 4 for a quaternion
    std::vector<double> (*read)(const engine::Transform&);
    void (*write)(engine::Transform&, const std::vector<double>&);
};
// parseField stores a row's position in FieldSpec::placement, and readPlacement and writePlacement
// use it to come back to the same row: Transform.lossyScale gives placement 7. The lambdas must
// capture nothing, or they would not convert to the plain function pointers in Placement.
const std::array<Placement, 8> kPlacements{{
    {"position", 3, [](const engine::Transform& t) { return numbersOf(t.position()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setPosition(vectorOf(n)); }},
    {"localPosition", 3, [](const engine::Transform& t) { return numbersOf(t.localPosition()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setLocalPosition(vectorOf(n)); }},
    {"rotation", 4, [](const engine::Transform& t) { return numbersOf(t.rotation()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setRotation(quaternionOf(n).normalized()); }},
    {"localRotation", 4, [](const engine::Transform& t) { return numbersOf(t.localRotation()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setLocalRotation(quaternionOf(n)); }},
    {"eulerAngles", 3, [](const engine::Transform& t) { return numbersOf(t.eulerAngles()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setEulerAngles(vectorOf(n)); }},
    {"localEulerAngles", 3, [](const engine::Transform& t) { return numbersOf(t.localEulerAngles()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setLocalEulerAngles(vectorOf(n)); }},
    {"localScale", 3, [](const engine::Transform& t) { return numbersOf(t.localScale()); },
     [](engine::Transform& t, const std::vector<double>& n) { t.setLocalScale(vectorOf(n)); }},
    {"lossyScale", 3, [](const engine::Transform& t) { return numbersOf(t.lossyScale()); }, nullptr},
}};

// at() guards the table: the -1 of a field that is no placement becomes a huge index in the cast
// and throws std::out_of_range.
std::vector<double> readPlacement(const engine::Transform& t, int which) {
    return kPlacements.at(static_cast<std::size_t>(which)).read(t);
}

// Calls write without a null test, so read-only rows must be refused before this, as setNumbers
// does.
void writePlacement(engine::Transform& t, int which, const std::vector<double>& n) {
    kPlacements.at(static_cast<std::size_t>(which)).write(t, n);
}

std::string joined(const std::vector<std::string>& names, const char* between) {
    std::string out;
    // The separator goes in front of a name once out holds text, so there is none at either end:
    // x, y and z with a blank between them give "x y z".
    for (const auto& n : names) out += (out.empty() ? "" : between) + n;
    return out;
}

}  // namespace

std::string FieldSpec::shown() const {
    // written covers the field word alone, because parseField reads the target as a separate
    // token; its text is joined on again here.
    return on ? fmt::format("{} on {}", written, on->written) : written;
}

std::string FieldSpec::describeKind() const {
    switch (kind) {
        case Kind::Scalar:
            switch (scalar) {
                case engine::ScalarKind::Bool:
                    return "a bool";
                case engine::ScalarKind::Int:
                    return "an int";
                case engine::ScalarKind::Float:
                    return "a float";
                case engine::ScalarKind::String:
                    return "a string";
                // Catches the scalar kinds not named above. None does not arrive through
                // parseField, which makes a Scalar only from a field with another kind.
                default:
                    return "an enum";
            }
        case Kind::Numbers:
            // A chosen part is tested before the shape: with .x the field is "a number", while the
            // same field without it is "a vector (x y z)".
            if (component || index)
                return "a number";
            if (components.empty())
                return "a list of numbers";
            // A first component named r is what tells a colour from a vector.
            return fmt::format("{} ({})", components.front() == "r" ? "a colour" : "a vector", joined(components, " "));
        case Kind::Reference:
            return list && !index ? "a list of references" : "a reference";
        case Kind::Asset:
            return "an asset";
    }
    return "a field";
}

FieldSpec parseField(const std::vector<Token>& tokens, std::size_t& at, std::size_t end, const engine::Registry& registry) {
    // The limit is end and not tokens.size(), so a caller can keep later words of the line out of
    // the field.
    if (at >= end)
        throw ScenarioError("a field is missing: write Type.field");
    // at moves on before the word is checked, so after a throw it already points past the refused
    // token.
    const Token& token = tokens[at++];
    FieldSpec f;
    f.written = token.raw;
    const std::string& s = token.text;
    // The first dot parts type from field; a later one can only introduce a component. A token
    // with quotes anywhere in it is refused as a field.
    auto dot = s.find('.');
    if (token.quoted || dot == std::string::npos || dot == 0 || dot + 1 == s.size())
        throw ScenarioError(fmt::format("a field is written Type.field, got {}", token.raw));
    f.typeName = s.substr(0, dot);
    std::string rest = s.substr(dot + 1);
    std::string part;  // .c after the name and any [i]
    // For Type.field[2], rest is field[2] and stop is 5: fieldName takes the first five characters
    // and rest becomes [2]. The index is read before the component, so [i] must come before .c.
    std::size_t stop = rest.find_first_of(".[");
    f.fieldName = rest.substr(0, stop);
    rest = stop == std::string::npos ? std::string() : rest.substr(stop);
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos)
            throw ScenarioError(fmt::format("{}: the index in [] must be a whole number 0 or above", token.raw));
        // For [12] close is 3, so two characters from position 1 are passed on. Empty brackets
        // pass an empty text, which readIndex has to judge.
        f.index = readIndex(rest.substr(1, close - 1), token);
        rest = rest.substr(close + 1);
    }
    if (!rest.empty()) {
        if (rest.front() != '.' || !isIdentifier(rest.substr(1)))
            throw ScenarioError(fmt::format("a field is written Type.field, Type.field[i] or Type.field.c, got {}", token.raw));
        part = rest.substr(1);
    }
    if (!isIdentifier(f.typeName) || !isIdentifier(f.fieldName))
        throw ScenarioError(fmt::format("a field is written Type.field, got {}", token.raw));
    f.type = registry.find(f.typeName);
    if (!f.type)
        throw ScenarioError(fmt::format("unknown type \"{}\" in {}", f.typeName, token.raw));

    // Transform is recognised by its C++ type, not by the name written. Its fields come from
    // kPlacements, so field stays null and placement says which row is meant.
    if (f.type->type == std::type_index(typeid(engine::Transform))) {
        for (std::size_t i = 0; i < kPlacements.size(); ++i)
            if (f.fieldName == kPlacements[i].name) {
                f.placement = static_cast<int>(i);
                f.kind = FieldSpec::Kind::Numbers;
                f.components = {"x", "y", "z"};
                // Only the quaternion rows gain a w, so .w is accepted on rotation and refused on
                // position.
                if (kPlacements[i].size == 4)
                    f.components.push_back("w");
                f.readOnly = kPlacements[i].write == nullptr;
            }
        if (f.placement < 0) {
            std::vector<std::string> names;
            for (const auto& p : kPlacements) names.emplace_back(p.name);
            throw ScenarioError(fmt::format("Transform has no field \"{}\" (one of: {})", f.fieldName, joined(names, ", ")));
        }
    } else {
        f.field = f.type->findField(f.fieldName);
        if (!f.field) {
            // Looked up only to give a clearer message when the name exists but belongs to a
            // method.
            if (f.type->findMethod(f.fieldName))
                throw ScenarioError(fmt::format("{}.{} is a method, not a field", f.typeName, f.fieldName));
            throw ScenarioError(fmt::format("{} has no field \"{}\"", f.typeName, f.fieldName));
        }
        f.isStatic = f.field->isStatic;
        // The callbacks a field carries decide its kind, and the first match wins: one with both
        // numbers and objectAt is treated as Numbers. text is tested together with the scalar kind
        // because FieldAccess::text calls it without a check.
        if (f.field->scalar != engine::ScalarKind::None && f.field->text) {
            f.kind = FieldSpec::Kind::Scalar;
            f.scalar = f.field->scalar;
        } else if (f.field->numbers) {
            f.kind = FieldSpec::Kind::Numbers;
            f.components = f.field->components;
            // No component names means a list of numbers, whose items are picked by [i]; named
            // components make a vector or colour, whose parts are picked by .c.
            f.list = f.components.empty();
        } else if (f.field->objectAt) {
            f.kind = FieldSpec::Kind::Reference;
            // A reference field that offers no setObject is taken to be a list.
            f.list = !f.field->setObject;
        } else if (f.field->assetName) {
            f.kind = FieldSpec::Kind::Asset;
            f.readOnly = true;
        } else {
            throw ScenarioError(
                fmt::format("{}.{} is neither a plain value, a vector, a colour, a list of numbers, a reference nor an asset",
                            f.typeName, f.fieldName));
        }
    }

    std::string base = fmt::format("{}.{}", f.typeName, f.fieldName);
    if (f.index && !f.list) {
        // The message describes the field without its index, so the index is removed from a copy
        // first; with it, describeKind would call a vector "a number".
        FieldSpec whole = f;
        whole.index.reset();
        throw ScenarioError(fmt::format("{} is {}, not a list: drop the [{}]", base, whole.describeKind(), *f.index));
    }
    if (!part.empty()) {
        // Lists have no named components, so Type.field[0].x is refused here as well, for numbers
        // and references alike.
        if (f.kind != FieldSpec::Kind::Numbers || f.components.empty())
            throw ScenarioError(fmt::format("{} is {}: it has no component \"{}\"", base, f.describeKind(), part));
        for (std::size_t i = 0; i < f.components.size(); ++i)
            if (f.components[i] == part)
                f.component = i;
        if (!f.component)
            throw ScenarioError(fmt::format("{} has no component \"{}\" (one of: {})", base, part, joined(f.components, ", ")));
    }
    // From here on a spec with list set has an index too, so a list is never read or written as a
    // whole through a parsed field.
    if (f.list && !f.index)
        throw ScenarioError(fmt::format("{} is {}: write {}[i] for one item", base, f.describeKind(), base));

    // Only an unquoted on is the keyword. Any other word is left for the caller, with at still
    // pointing to it.
    if (at < end && !tokens[at].quoted && tokens[at].text == "on") {
        ++at;
        if (f.isStatic)
            throw ScenarioError(fmt::format("{} is static: it belongs to no object, so it takes no on TARGET", base));
        if (at >= end)
            throw ScenarioError(fmt::format("too few words: write {} on TARGET", token.raw));
        f.on = parseTarget(tokens[at++], false, registry);
    }
    return f;
}

// ---------------------------------------------------------------- the live field

FieldAccess::FieldAccess(const FieldSpec& spec, const Lookup& lookup) : spec_(spec) {
    // spec_ is a reference, so the FieldSpec must outlive this object. A static needs no
    // component: both pointers stay null, and the field's callbacks receive null.
    if (spec.isStatic)
        return;
    const bool isTransform = spec.placement >= 0;
    if (spec.on) {
        Resolved r = lookup.resolve(*spec.on);
        if (isTransform) {
            transform_ = &r.object->transform();
            return;
        }
        engine::Component* found = nullptr;
        // A component named by the target wins if it has the right type. Otherwise the object's
        // components are searched in order and the first match is taken.
        if (r.component && spec.type->isInstance(*r.component))
            found = r.component;
        for (std::size_t i = 0; !found && i < r.object->components().size(); ++i)
            if (spec.type->isInstance(*r.object->components()[i]))
                found = r.object->components()[i].get();
        if (!found)
            throw LookupFailure(fmt::format("{} has no {}", Lookup::describe(spec.on->written, r), spec.typeName));
        // The pointer must be stored as a Component*, since written() casts self_ back to exactly
        // that type; a void* made from a derived pointer could point elsewhere in the object.
        self_ = static_cast<void*>(found);
        return;
    }
    engine::Component* c = lookup.first(*spec.type);
    if (!c)
        throw LookupFailure(
            fmt::format("no {} component exists, so {}.{} has no value", spec.typeName, spec.typeName, spec.fieldName));
    if (isTransform)
        transform_ = &c->gameObject().transform();
    else
        self_ = static_cast<void*>(c);
}

std::string FieldAccess::text() const {
    return spec_.field->text(self_);
}

std::vector<double> FieldAccess::numbers() const {
    std::vector<double> all = transform_ ? readPlacement(*transform_, spec_.placement) : spec_.field->numbers(self_);
    if (spec_.component)
        return {all.at(*spec_.component)};
    // A list's length is known only from the live object, so the bound is tested on each access:
    // [3] needs at least four numbers.
    if (spec_.index) {
        if (*spec_.index >= all.size())
            throw ScenarioError(fmt::format("{}.{} holds {} numbers, so [{}] is past its end", spec_.typeName, spec_.fieldName,
                                            all.size(), *spec_.index));
        return {all[*spec_.index]};
    }
    return all;
}

double FieldAccess::number() const {
    if (spec_.kind == FieldSpec::Kind::Scalar) {
        double v = 0;
        // A scalar is read through its text. Text that does not parse gives NaN, which compares
        // equal to nothing, itself included.
        return engine::parseFloatText(text(), v) ? v : std::numeric_limits<double>::quiet_NaN();
    }
    return numbers().front();
}

std::string FieldAccess::assetName() const {
    return spec_.field->assetName(self_);
}

engine::Object* FieldAccess::object() const {
    return spec_.field->objectAt(self_, spec_.index);
}

bool FieldAccess::holdsReference() const {
    // A field without this callback answers false instead of failing on an empty function.
    return spec_.field->holdsReference && spec_.field->holdsReference(self_, spec_.index);
}

void FieldAccess::setText(const Token& value) const {
    // The field's own callback parses the text and answers whether it fits; the component is told
    // of a change only after a success.
    if (!spec_.field->setText(self_, value.text))
        throw ScenarioError(fmt::format("{} is {}: {} does not fit it", spec_.written, spec_.describeKind(), value.raw));
    written();
}

void FieldAccess::written() const {
    // Statics and transform placements leave self_ null, so nobody is notified for them here.
    if (self_)
        static_cast<engine::Component*>(self_)->fieldsChanged();
}

void FieldAccess::setNumbers(const std::vector<double>& values) const {
    if (spec_.readOnly)
        throw ScenarioError(fmt::format("{} is read only", spec_.written));
    // The present value is read first so that changing one part keeps the rest: setting .y to 5 on
    // 1, 2, 3 writes back 1, 5, 3.
    std::vector<double> all = transform_ ? readPlacement(*transform_, spec_.placement) : spec_.field->numbers(self_);
    if (spec_.component) {
        all.at(*spec_.component) = values.front();
    } else if (spec_.index) {
        if (*spec_.index >= all.size())
            throw ScenarioError(fmt::format("{}.{} holds {} numbers, so [{}] is past its end", spec_.typeName, spec_.fieldName,
                                            all.size(), *spec_.index));
        all[*spec_.index] = values.front();
    } else {
        all = values;
    }
    if (transform_)
        writePlacement(*transform_, spec_.placement, all);
    else if (!spec_.field->setNumbers(self_, all))
        throw ScenarioError(fmt::format("{} takes {} numbers", spec_.written, all.size()));
    written();
}

void FieldAccess::setObject(engine::Object* o, const std::string& shown) const {
    if (!spec_.field->setObject(self_, o))
        throw ScenarioError(
            fmt::format("{} cannot hold {}: it has no component of the kind the field takes", spec_.written, shown));
    written();
}

}  // namespace app::headless
