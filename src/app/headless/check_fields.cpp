// `field Type.field VALUE`: any field the registry knows, read the way its kind reads.
#include <algorithm>

#include <fmt/format.h>

#include "app/headless/check_table.h"

namespace app::headless {

namespace {

// A plain value must make sense for the field's kind, whatever the game holds: a bool is
// true or false, an enum one of its names or their index (read as the name).
void plainValue(const FieldSpec& f, const Token& v, Check& c) {
    // Stored before the switch, so kinds without a case of their own, strings among them, keep the
    // word exactly as the scenario gave it.
    c.text = v.text;
    switch (f.scalar) {
        case engine::ScalarKind::Bool:
            if (c.text != "true" && c.text != "false")
                throw ScenarioError(fmt::format("{} is a bool: write true or false, got {}", f.written, v.raw));
            break;
        case engine::ScalarKind::Enum: {
            auto& all = f.field->enumNames;
            long long n = 0;
            // Names are tried before the index, so an enum with a name that looks like a number is
            // still found by that name.
            if (std::find(all.begin(), all.end(), c.text) != all.end())
                break;
            // Both ends are checked before the cast to an unsigned index. With three names, 2
            // becomes the third name, while 3 and -1 fall through to the error.
            if (engine::parseIntText(c.text, n) && n >= 0 && n < static_cast<long long>(all.size())) {
                c.text = all[static_cast<std::size_t>(n)];
                break;
            }
            throw ScenarioError(fmt::format("{} has no value {} (one of: {})", f.written, v.raw, names(all, ", ")));
        }
        default:
            break;
    }
}

}  // namespace

// The reader, the wording and the evaluation each branch on the field's kind, and must agree on
// which member of the check holds the expected value: compare, vector, other or text. A new kind
// needs its branch in all three.
const CheckKind kFieldCheck{
    "field",
    "field Type.field VALUE",
    [](CheckReader& r, Check& c) {
        c.field = parseField(r.tokens, r.at, r.end, r.registry);
        const FieldSpec& f = c.field;
        if (f.isNumber()) {
            c.numeric = true;
            c.compare =
                comparison(r, f.scalar == engine::ScalarKind::Int ? "the value of an int field" : "the value of a float field",
                           f.scalar == engine::ScalarKind::Int);
        } else if (f.isVector()) {
            measure(r, c, f.components, false, fmt::format("{} is {}", f.written, f.describeKind()),
                    fmt::format("{}.{} and a comparison for one of them", f.written, f.components.front()));
        } else if (f.kind == FieldSpec::Kind::Reference) {
            if (!r.nextIs("is"))
                throw ScenarioError(
                    fmt::format("{} is {}: write field {} is TARGET (or is none)", f.written, f.describeKind(), f.written));
            r.next();
            const Token& t = r.next();
            // An unquoted none leaves c.other empty, which the evaluation takes as "must hold
            // nothing". A quoted "none" is parsed as a target, so an object of that name can still
            // be asked for.
            if (!(t.text == "none" && !t.quoted))
                c.other = parseTarget(t, false, r.registry);
        } else if (f.kind == FieldSpec::Kind::Asset) {
            c.text = nameWord(r);
        } else {
            plainValue(f, r.next(), c);
        }
    },
    [](const Check& c) {
        const FieldSpec& f = c.field;
        if (c.numeric)
            return fmt::format("{} {}", f.shown(), relation(c.compare));
        if (f.isVector())
            return fmt::format("{} = {}", f.shown(), c.vector.text());
        if (f.kind == FieldSpec::Kind::Reference)
            return fmt::format("{} = {}", f.shown(), c.other ? c.other->written : "nothing");
        if (f.kind == FieldSpec::Kind::Asset)
            return fmt::format("{} = {}", f.shown(), nameOrNone(c.text));
        if (f.scalar == engine::ScalarKind::String)
            return fmt::format("{} = {}", f.shown(), inQuotes(c.text));
        return fmt::format("{} = {}", f.shown(), c.text);
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        const FieldSpec& f = c.field;
        FieldAccess field(f, g.lookup);
        if (c.numeric) {
            double v = field.number();
            o.got = f.scalar == engine::ScalarKind::Int ? field.text() : num(v);
            o.holds = c.compare.holds(v);
        } else if (f.isVector()) {
            std::vector<double> v = field.numbers();
            o.got = numbersText(v);
            o.holds = c.vector.holds(v);
        } else if (f.kind == FieldSpec::Kind::Reference) {
            engine::GameObject* held = objectOf(field.object());
            // With no live object, holdsReference() tells a reference whose object has been
            // destroyed from one that points at nothing.
            o.got = held ? held->path() : field.holdsReference() ? "an object since destroyed" : "nothing";
            // An empty field fails before the target is resolved, because the test of held comes
            // first. The comparison is between game objects, so which component of the object was
            // named makes no difference here. Without a target, a reference to a destroyed object
            // counts as none too.
            if (c.other)
                o.holds = held && held == g.lookup.resolve(*c.other).object;
            else
                o.holds = !held;
        } else if (f.kind == FieldSpec::Kind::Asset) {
            std::string name = field.assetName();
            o.got = nameOrNone(name);
            o.holds = name == c.text;
        } else {
            std::string now = field.text();
            o.got = f.scalar == engine::ScalarKind::String ? inQuotes(now) : now;
            // Text against text, in full. For an enum this works because plainValue has already
            // turned an index into its name.
            o.holds = now == c.text;
        }
    },
};

}  // namespace app::headless
