#include "app/headless/checks.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/renderer.h"
#include "platform/components/rigidbody.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/services/ad_network.h"
#include "platform/services/android_bridge.h"
#include "platform/services/application.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include "ads/admob_manager.h"

namespace app::headless {

namespace {

// Numbers as messages show them; -0 (an angle just below a full turn, say) shows as 0.
std::string num(double v) {
    return numberText(v == 0 ? 0.0 : v);
}

double number(const Token& t, const char* what) {
    double v = 0;
    if (!engine::parseFloatText(t.text, v) || !std::isfinite(v))
        throw ScenarioError(fmt::format("{} must be a number, got {}", what, t.raw));
    return v;
}

long long integer(const Token& t, const char* what) {
    long long v = 0;
    if (!engine::parseIntText(t.text, v))
        throw ScenarioError(fmt::format("{} must be a whole number, got {}", what, t.raw));
    return v;
}

std::string colorText(const engine::Color& c) {
    return fmt::format("{} {} {} {}", num(c.r), num(c.g), num(c.b), num(c.a));
}

std::string storeValueText(const engine::SavedStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v))
        return fmt::format("int {}", *i);
    if (auto* f = std::get_if<float>(&v))
        return fmt::format("float {}", num(*f));
    return fmt::format("string {}", inQuotes(std::get<std::string>(v)));
}

struct Reader {
    const std::vector<Token>& tokens;
    std::size_t at, end;
    const char* form;  // the check's syntax, for messages

    bool more() const { return at < end; }
    // The next word is this unquoted keyword.
    bool nextIs(std::string_view word) const { return at < end && !tokens[at].quoted && tokens[at].text == word; }
    std::size_t left() const { return end - at; }
    const Token& next() {
        if (at >= end)
            throw ScenarioError(fmt::format("too few words: write {}", form));
        return tokens[at++];
    }
    void done() const {
        if (at < end)
            throw ScenarioError(fmt::format("unexpected {}: write {}", tokens[at].raw, form));
    }
};

// `within D` after a value, when it is there.
void tolerance(Reader& r, double& tol, bool& tolerant) {
    if (!r.nextIs("within"))
        return;
    r.next();
    tol = number(r.next(), "the tolerance after within");
    if (tol < 0)
        throw ScenarioError(fmt::format("the tolerance after within cannot be below 0, got {}", r.tokens[r.at - 1].raw));
    tolerant = true;
}

// A comparison of one number (see Comparison). `whole`: the number compared is an integer,
// so the values must be whole numbers.
Comparison comparison(Reader& r, const char* what, bool whole = false) {
    Comparison c;
    auto value = [&](const Token& t, const char* which) {
        return whole ? static_cast<double>(integer(t, which)) : number(t, which);
    };
    const Token& t = r.next();
    static constexpr std::pair<std::string_view, Comparison::Op> kOps[] = {{"==", Comparison::Op::Equal},
                                                                           {"<", Comparison::Op::Less},
                                                                           {"<=", Comparison::Op::LessEqual},
                                                                           {">", Comparison::Op::Greater},
                                                                           {">=", Comparison::Op::GreaterEqual}};
    for (const auto& [word, op] : kOps)
        if (!t.quoted && t.text == word) {
            c.op = op;
            c.value = value(r.next(), what);
            if (op == Comparison::Op::Equal)
                tolerance(r, c.tolerance, c.tolerant);
            return c;
        }
    if (!t.quoted && t.text == "between") {
        c.op = Comparison::Op::Between;
        c.value = value(r.next(), "the lower end after between");
        c.upper = value(r.next(), "the upper end after between");
        if (c.upper < c.value)
            throw ScenarioError(fmt::format("between takes the lower end first, got between {} {}", num(c.value), num(c.upper)));
        return c;
    }
    c.value = value(t, what);
    tolerance(r, c.tolerance, c.tolerant);
    return c;
}

// "= 5" for an equality, else the comparison as written: how field checks show what they want.
std::string relation(const Comparison& c) {
    return c.op == Comparison::Op::Equal ? "= " + c.text() : c.text();
}

std::string names(const std::vector<std::string>& n, const char* between) {
    std::string out;
    for (const auto& s : n) out += (out.empty() ? "" : between) + s;
    return out;
}

// A vector quantity: its N numbers (a colour may leave out A, read as 1) and `within D`;
// or, when `words` is set and the next word is one of the component names, that one
// component and a comparison.
void measure(Reader& r, Check& c, const std::vector<std::string>& components, bool words, const std::string& what,
             const std::string& oneComponent) {
    if (words && r.more() && !r.tokens[r.at].quoted) {
        for (std::size_t i = 0; i < components.size(); ++i)
            if (r.tokens[r.at].text == components[i]) {
                r.next();
                c.component = i;
                c.numeric = true;
                c.compare = comparison(r, "the value");
                return;
            }
    }
    const bool colour = components.size() == 4 && components.front() == "r";
    std::size_t given = r.left();
    if (given >= 2 && !r.tokens[r.end - 2].quoted && r.tokens[r.end - 2].text == "within")
        given -= 2;
    if (given != components.size() && !(colour && given + 1 == components.size())) {
        std::string upper;
        for (const auto& n : components)
            upper += (upper.empty() ? "" : " ") + std::string(1, static_cast<char>(std::toupper(n[0])));
        throw ScenarioError(fmt::format("{}: write {} [within D], or {}; got {} {}", what, upper, oneComponent, given,
                                        given == 1 ? "number" : "numbers"));
    }
    c.vector.values.clear();
    for (std::size_t i = 0; i < given; ++i) c.vector.values.push_back(number(r.next(), "each number of a vector"));
    if (given < components.size())
        c.vector.values.push_back(1);
    tolerance(r, c.vector.tolerance, c.vector.tolerant);
}

const std::vector<std::string> kXyz{"x", "y", "z"};
const std::vector<std::string> kRgba{"r", "g", "b", "a"};

double wrapped(double degrees) {
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// How far apart two angles are, the short way round.
double angleBetween(double a, double b) {
    double d = wrapped(std::fabs(a - b));
    return std::min(d, 360.0 - d);
}

std::string numbersText(const std::vector<double>& v) {
    std::string out;
    for (double x : v) out += (out.empty() ? "" : " ") + num(x);
    return out;
}

}  // namespace

bool Comparison::holds(double v, bool angular) const {
    if (!std::isfinite(v))
        return false;
    switch (op) {
        case Op::Equal:
            return (angular ? angleBetween(v, value) : std::fabs(v - value)) <= tolerance;
        case Op::Less:
            return v < value;
        case Op::LessEqual:
            return v <= value;
        case Op::Greater:
            return v > value;
        case Op::GreaterEqual:
            return v >= value;
        case Op::Between:
            return v >= value && v <= upper;
    }
    return false;
}

std::string Comparison::text() const {
    switch (op) {
        case Op::Equal:
            return tolerant ? fmt::format("{} within {}", num(value), num(tolerance)) : num(value);
        case Op::Less:
            return "< " + num(value);
        case Op::LessEqual:
            return "<= " + num(value);
        case Op::Greater:
            return "> " + num(value);
        case Op::GreaterEqual:
            return ">= " + num(value);
        case Op::Between:
            return fmt::format("between {} and {}", num(value), num(upper));
    }
    return "?";
}

bool VectorWant::holds(const std::vector<double>& v, bool angular) const {
    if (v.size() != values.size())
        return false;
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!std::isfinite(v[i]))
            return false;
        double d = angular ? angleBetween(v[i], values[i]) : std::fabs(v[i] - values[i]);
        if (!tolerant && d > tolerance)
            return false;
        sum += d * d;
    }
    return !tolerant || std::sqrt(sum) <= tolerance;
}

std::string VectorWant::text() const {
    std::string out = numbersText(values);
    return tolerant ? fmt::format("{} within {}", out, num(tolerance)) : out;
}

Check parseCheck(const std::vector<Token>& tokens, std::size_t begin, std::size_t end, const engine::Registry& registry) {
    if (begin >= end)
        throw ScenarioError("a check is missing (e.g. scene N, active TARGET, text TARGET \"TEXT\", log \"TEXT\")");
    const Token& word = tokens[begin];
    const std::string& w = word.text;
    Check c;
    auto reader = [&](const char* form) { return Reader{tokens, begin + 1, end, form}; };
    auto target = [&](Reader& r) { return parseTarget(r.next(), false, registry); };

    if (word.quoted) {
        // a quoted word is never a check's name
    } else if (w == "scene") {
        Reader r = reader("scene N");
        const Token& t = r.next();
        long long n = 0;
        if (!t.quoted && engine::parseIntText(t.text, n)) {
            c.number = static_cast<double>(n);
        } else {
            c.byName = true;
            c.text = t.text;
        }
        r.done();
        c.kind = Check::Kind::Scene;
        return c;
    } else if (w == "timescale") {
        Reader r = reader("timescale X");
        c.compare = comparison(r, "the time scale");
        c.numeric = true;
        r.done();
        c.kind = Check::Kind::TimeScale;
        return c;
    } else if (w == "store") {
        Reader r = reader("store int|float|string KEY VALUE or store missing KEY");
        const Token& kind = r.next();
        if (kind.text == "missing") {
            c.key = r.next().text;
            r.done();
            c.kind = Check::Kind::StoreMissing;
            return c;
        }
        if (kind.text != "int" && kind.text != "float" && kind.text != "string")
            throw ScenarioError(fmt::format("expect store takes int, float, string or missing, got {}", kind.raw));
        c.storeType = kind.text;
        c.key = r.next().text;
        if (c.storeType == "string") {
            c.text = r.next().text;
        } else {
            c.numeric = true;
            c.compare = comparison(r, c.storeType == "int" ? "an int value" : "a float value", c.storeType == "int");
            if (c.storeType == "int")
                for (double v : {c.compare.value, c.compare.upper})
                    if (v < INT32_MIN || v > INT32_MAX)
                        throw ScenarioError(fmt::format("{} does not fit in an int", num(v)));
        }
        r.done();
        c.kind = Check::Kind::Store;
        return c;
    } else if (w == "active" || w == "inactive" || w == "interactable" || w == "not-interactable" || w == "playing" ||
               w == "not-playing") {
        std::string form = w + " TARGET";
        Reader r = reader(form.c_str());
        c.target = target(r);
        r.done();
        c.kind = w == "active"             ? Check::Kind::Active
                 : w == "inactive"         ? Check::Kind::Inactive
                 : w == "interactable"     ? Check::Kind::Interactable
                 : w == "not-interactable" ? Check::Kind::NotInteractable
                 : w == "playing"          ? Check::Kind::Playing
                                           : Check::Kind::NotPlaying;
        return c;
    } else if (w == "text") {
        Reader r = reader("text TARGET \"TEXT\"");
        c.target = target(r);
        c.text = r.next().text;
        r.done();
        c.kind = Check::Kind::Text;
        return c;
    } else if (w == "color") {
        Reader r = reader("color TARGET R G B A");
        c.target = target(r);
        c.color.r = static_cast<float>(number(r.next(), "R"));
        c.color.g = static_cast<float>(number(r.next(), "G"));
        c.color.b = static_cast<float>(number(r.next(), "B"));
        c.color.a = r.more() && !r.nextIs("within") ? static_cast<float>(number(r.next(), "A")) : 1.0f;
        c.vector.values = {c.color.r, c.color.g, c.color.b, c.color.a};
        tolerance(r, c.vector.tolerance, c.vector.tolerant);
        r.done();
        c.kind = Check::Kind::Color;
        return c;
    } else if (w == "value") {
        Reader r = reader("value TARGET X");
        c.target = target(r);
        c.compare = comparison(r, "the value");
        c.numeric = true;
        r.done();
        c.kind = Check::Kind::Value;
        return c;
    } else if (w == "field") {
        Reader r = reader("field Type.field VALUE");
        c.field = parseField(tokens, r.at, r.end, registry);
        const FieldSpec& f = c.field;
        c.kind = Check::Kind::Field;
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
            if (!(t.text == "none" && !t.quoted))
                c.other = parseTarget(t, false, registry);
        } else if (f.kind == FieldSpec::Kind::Asset) {
            const Token& v = r.next();
            c.text = v.text == "none" && !v.quoted ? std::string() : v.text;
        } else {
            const Token& v = r.next();
            c.text = v.text;
            // The value must make sense for the field's kind, whatever the game holds.
            switch (f.scalar) {
                case engine::ScalarKind::Bool:
                    if (c.text != "true" && c.text != "false")
                        throw ScenarioError(fmt::format("{} is a bool: write true or false, got {}", f.written, v.raw));
                    break;
                case engine::ScalarKind::Enum: {
                    auto& names = f.field->enumNames;
                    long long n = 0;
                    if (std::find(names.begin(), names.end(), c.text) != names.end())
                        break;
                    if (engine::parseIntText(c.text, n) && n >= 0 && n < static_cast<long long>(names.size())) {
                        c.text = names[static_cast<std::size_t>(n)];
                        break;
                    }
                    std::string all;
                    for (const auto& s : names) all += (all.empty() ? "" : ", ") + s;
                    throw ScenarioError(fmt::format("{} has no value {} (one of: {})", f.written, v.raw, all));
                }
                default:
                    break;
            }
        }
        r.done();
        return c;
    } else if (w == "log" || w == "no-log") {
        std::string form = w + " \"TEXT\"";
        Reader r = reader(form.c_str());
        c.text = r.next().text;
        r.done();
        c.kind = w == "log" ? Check::Kind::Log : Check::Kind::NoLog;
        return c;
    } else if (w == "errors") {
        Reader r = reader("errors N");
        c.compare = comparison(r, "the number of errors", true);
        c.numeric = true;
        if (c.compare.op == Comparison::Op::Equal && !c.compare.tolerant && c.compare.value < 0)
            throw ScenarioError("the number of errors cannot be below 0");
        r.done();
        c.kind = Check::Kind::Errors;
        return c;
    } else if (w == "link") {
        Reader r = reader("link \"URL\"");
        c.text = r.next().text;
        r.done();
        c.kind = Check::Kind::Link;
        return c;
    } else if (w == "ad-showing") {
        Reader r = reader("ad-showing FORMAT|none");
        const Token& f = r.next();
        r.done();
        auto format = engine::ads::parseFormat(f.text);
        if (f.quoted || (f.text != "none" && (!format || *format == engine::ads::AdFormat::Banner)))
            throw ScenarioError(fmt::format(
                "expect ad-showing takes a full-screen format (interstitial, rewarded, rewarded-interstitial, app-open) or "
                "none, got {}",
                f.raw));
        c.text = f.text;
        c.kind = Check::Kind::AdShowing;
        return c;
    } else if (w == "banner") {
        Reader r = reader("banner INDEX visible|hidden|none");
        const Token& i = r.next();
        long long n = integer(i, "the banner index");
        if (n < 0 || n > INT32_MAX)
            throw ScenarioError(fmt::format("the banner index must be between 0 and {}, got {}", INT32_MAX, i.raw));
        const Token& v = r.next();
        r.done();
        if (v.quoted || (v.text != "visible" && v.text != "hidden" && v.text != "none"))
            throw ScenarioError(fmt::format("expect banner INDEX takes visible, hidden or none, got {}", v.raw));
        c.number = static_cast<double>(n);
        c.text = v.text;
        c.kind = Check::Kind::Banner;
        return c;
    } else if (w == "analytics" || w == "shared") {
        std::string form = w + " \"TEXT\"";
        Reader r = reader(form.c_str());
        c.text = r.next().text;
        r.done();
        c.kind = w == "analytics" ? Check::Kind::Analytics : Check::Kind::Shared;
        return c;
    } else if (w == "position" || w == "euler" || w == "scale" || w == "velocity") {
        std::string form = w + " TARGET X Y Z [within D]";
        Reader r = reader(form.c_str());
        c.target = target(r);
        measure(r, c, kXyz, true,
                fmt::format("{} of {} is a vector (x y z)", w == "euler" ? "a rotation" : "a " + w, c.target.written),
                "x, y or z and a comparison for one of them");
        r.done();
        c.kind = w == "position" ? Check::Kind::Position
                 : w == "euler"  ? Check::Kind::Euler
                 : w == "scale"  ? Check::Kind::Scale
                                 : Check::Kind::Velocity;
        return c;
    } else if (w == "heading") {
        Reader r = reader("heading TARGET DEGREES");
        c.target = target(r);
        c.compare = comparison(r, "the heading");
        c.numeric = true;
        r.done();
        c.kind = Check::Kind::Heading;
        return c;
    } else if (w == "speed") {
        Reader r = reader("speed TARGET km/h|m/s VALUE");
        c.target = target(r);
        const Token& unit = r.next();
        if (unit.quoted || (unit.text != "km/h" && unit.text != "m/s"))
            throw ScenarioError(fmt::format("expect speed TARGET takes its unit first, km/h or m/s, got {}", unit.raw));
        c.part = unit.text;
        c.compare = comparison(r, "the speed");
        c.numeric = true;
        r.done();
        c.kind = Check::Kind::Speed;
        return c;
    } else if (w == "distance") {
        Reader r = reader("distance TARGET TARGET VALUE");
        c.target = target(r);
        c.other = target(r);
        c.compare = comparison(r, "the distance");
        c.numeric = true;
        r.done();
        c.kind = Check::Kind::Distance;
        return c;
    } else if (w == "destroyed") {
        Reader r = reader("destroyed TARGET");
        c.target = target(r);
        r.done();
        c.kind = Check::Kind::Destroyed;
        return c;
    } else if (w == "animator") {
        Reader r = reader("animator TARGET state NAME or animator TARGET param NAME VALUE");
        c.target = target(r);
        const Token& part = r.next();
        c.part = part.quoted ? std::string() : part.text;
        if (c.part == "state") {
            c.text = r.next().text;
        } else if (c.part == "param") {
            c.key = r.next().text;
            if (r.left() == 1 && !r.tokens[r.at].quoted && (r.tokens[r.at].text == "true" || r.tokens[r.at].text == "false")) {
                c.text = r.next().text;
            } else {
                c.compare = comparison(r, "the parameter's value (true, false or a number)");
                c.numeric = true;
            }
        } else {
            throw ScenarioError(fmt::format("expect animator TARGET takes state or param, got {}", part.raw));
        }
        r.done();
        c.kind = Check::Kind::Animator;
        return c;
    } else if (w == "material") {
        Reader r = reader("material TARGET name NAME, color R G B [A] or texture NAME");
        c.target = target(r);
        const Token& part = r.next();
        c.part = part.quoted ? std::string() : part.text;
        if (c.part == "name" || c.part == "texture") {
            const Token& v = r.next();
            c.text = v.text == "none" && !v.quoted ? std::string() : v.text;
        } else if (c.part == "color") {
            measure(r, c, kRgba, true, "a material's colour is 4 numbers (r g b a)",
                    "r, g, b or a and a comparison for one of them");
        } else {
            throw ScenarioError(fmt::format("expect material TARGET takes name, color or texture, got {}", part.raw));
        }
        r.done();
        c.kind = Check::Kind::Material;
        return c;
    } else if (w == "sprite") {
        Reader r = reader("sprite TARGET NAME");
        c.target = target(r);
        const Token& v = r.next();
        c.text = v.text == "none" && !v.quoted ? std::string() : v.text;
        r.done();
        c.kind = Check::Kind::Sprite;
        return c;
    } else if (w == "sound") {
        Reader r = reader("sound TARGET clip NAME, volume X, pitch X or starts N");
        c.target = target(r);
        const Token& part = r.next();
        c.part = part.quoted ? std::string() : part.text;
        if (c.part == "clip") {
            const Token& v = r.next();
            c.text = v.text == "none" && !v.quoted ? std::string() : v.text;
        } else if (c.part == "volume" || c.part == "pitch" || c.part == "starts") {
            c.compare = comparison(r, c.part == "starts" ? "the number of starts" : "the value", c.part == "starts");
            c.numeric = true;
        } else {
            throw ScenarioError(fmt::format("expect sound TARGET takes clip, volume, pitch or starts, got {}", part.raw));
        }
        r.done();
        c.kind = Check::Kind::Sound;
        return c;
    }
    throw ScenarioError(fmt::format(
        "unknown check {} (one of: scene, timescale, store, active, inactive, text, color, interactable, not-interactable, "
        "value, field, playing, not-playing, log, no-log, errors, link, ad-showing, banner, analytics, shared, position, "
        "heading, euler, scale, speed, velocity, distance, destroyed, animator, material, sprite, sound)",
        word.raw));
}

// ---------------------------------------------------------------- evaluation

namespace {

std::string targetText(const Check& c) {
    return c.target.written;
}

LookupFailure wrongKind(const Check& c, const Resolved& r, const char* wants) {
    return LookupFailure(fmt::format("{} has no {}", Lookup::describe(targetText(c), r), wants));
}

// Where the object's nose points seen from above, in degrees from +z towards +x: 0 to 360.
double headingOf(const engine::Transform& t) {
    engine::Vector3 f = t.forward();
    if (std::fabs(f.x) < 1e-9f && std::fabs(f.z) < 1e-9f)
        return 0;
    return wrapped(std::atan2(static_cast<double>(f.x), static_cast<double>(f.z)) * 180.0 / engine::kPi);
}

std::string stateText(const engine::GameObject& g) {
    return g.activeInHierarchy() ? "active" : g.activeSelf() ? "inactive (an ancestor is inactive)" : "inactive";
}

// `destroyed`: what is still there under the target's name, if anything. A reference field
// tells a destroyed object from one never set; by path, tag or type the object is gone when
// nothing, active or not, answers to the name.
std::optional<std::string> stillThere(const Check& c, engine::Engine& e, const Lookup& lookup) {
    const TargetSpec& t = c.target;
    switch (t.kind) {
        case TargetSpec::Kind::Path:
            if (engine::GameObject* g = e.findByPath(t.name))
                return fmt::format("{} {}", g->path(), stateText(*g));
            return std::nullopt;
        case TargetSpec::Kind::Tag: {
            engine::GameObject* found = nullptr;
            e.forEachObject([&](engine::GameObject& g) {
                if (g.tag == t.name)
                    found = &g;
                return !found;
            });
            if (found)
                return fmt::format("{} {}", found->path(), stateText(*found));
            return std::nullopt;
        }
        case TargetSpec::Kind::Type: {
            const engine::TypeInfo& type = lookup.type(t.name);
            if (!type.isComponent)
                throw ScenarioError(fmt::format("{} is not a component type", t.name));
            if (engine::Component* comp = lookup.first(type))
                return fmt::format("a {} on {} {}", t.name, comp->gameObject().path(), stateText(comp->gameObject()));
            return std::nullopt;
        }
        case TargetSpec::Kind::Field: {
            const engine::TypeInfo& type = lookup.type(t.name);
            const engine::FieldInfo* f = type.findField(t.member);
            if (!f->objectAt)
                throw ScenarioError(fmt::format("{} does not hold an object", t.written));
            const void* self = nullptr;
            if (!f->isStatic) {
                engine::Component* owner = lookup.first(type);
                if (!owner)
                    throw LookupFailure(fmt::format("no {} component exists, so {} holds nothing", t.name, t.written));
                self = static_cast<const void*>(owner);
            }
            if (engine::GameObject* g = objectOf(f->objectAt(self, t.index)))
                return fmt::format("{} {}", g->path(), stateText(*g));
            if (!f->holdsReference || !f->holdsReference(self, t.index))
                return fmt::format("{} never held an object", t.written);
            return std::nullopt;
        }
        case TargetSpec::Kind::Call:
            break;
    }
    throw ScenarioError(fmt::format("{} is a bound call; only press and try press take one", t.written));
}

// The numbers of a vector check, or the one component it compares.
void compareNumbers(const Check& c, const std::vector<double>& v, Outcome& o, bool angular = false) {
    if (c.component) {
        double x = v.at(*c.component);
        o.got = num(x);
        o.holds = c.compare.holds(x, angular);
    } else {
        o.got = numbersText(v);
        o.holds = c.vector.holds(v, angular);
    }
}

}  // namespace

std::string expectation(const Check& c) {
    const std::string& t = c.target.written;
    switch (c.kind) {
        case Check::Kind::Scene:
            return c.byName ? fmt::format("scene {}", inQuotes(c.text)) : fmt::format("scene {}", num(c.number));
        case Check::Kind::TimeScale:
            return fmt::format("timescale {}", c.compare.text());
        case Check::Kind::Store:
            if (c.storeType == "string")
                return fmt::format("store {} = string {}", inQuotes(c.key), inQuotes(c.text));
            if (c.compare.op == Comparison::Op::Equal)
                return fmt::format("store {} = {} {}", inQuotes(c.key), c.storeType, c.compare.text());
            return fmt::format("store {} {} {}", inQuotes(c.key), c.storeType, c.compare.text());
        case Check::Kind::StoreMissing:
            return fmt::format("store {} missing", inQuotes(c.key));
        case Check::Kind::Active:
            return fmt::format("{} active", t);
        case Check::Kind::Inactive:
            return fmt::format("{} inactive", t);
        case Check::Kind::Text:
            return fmt::format("text {} on {}", inQuotes(c.text), t);
        case Check::Kind::Color:
            return fmt::format("color {} on {}", c.vector.text(), t);
        case Check::Kind::Interactable:
            return fmt::format("{} interactable", t);
        case Check::Kind::NotInteractable:
            return fmt::format("{} not interactable", t);
        case Check::Kind::Value:
            return fmt::format("value {} on {}", c.compare.text(), t);
        case Check::Kind::Field: {
            const FieldSpec& f = c.field;
            if (c.numeric)
                return fmt::format("{} {}", f.shown(), relation(c.compare));
            if (f.isVector())
                return fmt::format("{} = {}", f.shown(), c.vector.text());
            if (f.kind == FieldSpec::Kind::Reference)
                return fmt::format("{} = {}", f.shown(), c.other ? c.other->written : "nothing");
            if (f.kind == FieldSpec::Kind::Asset)
                return fmt::format("{} = {}", f.shown(), c.text.empty() ? "none" : inQuotes(c.text));
            if (f.scalar == engine::ScalarKind::String)
                return fmt::format("{} = {}", f.shown(), inQuotes(c.text));
            return fmt::format("{} = {}", f.shown(), c.text);
        }
        case Check::Kind::Playing:
            return fmt::format("{} playing", t);
        case Check::Kind::NotPlaying:
            return fmt::format("{} not playing", t);
        case Check::Kind::Log:
            return fmt::format("a log line containing {}", inQuotes(c.text));
        case Check::Kind::NoLog:
            return fmt::format("no log line containing {}", inQuotes(c.text));
        case Check::Kind::Errors:
            if (c.compare.op == Comparison::Op::Equal && !c.compare.tolerant)
                return fmt::format("{} {}", num(c.compare.value), c.compare.value == 1 ? "error" : "errors");
            return fmt::format("errors {}", c.compare.text());
        case Check::Kind::Link:
            return fmt::format("link {}", inQuotes(c.text));
        case Check::Kind::AdShowing:
            return c.text == "none" ? "no full-screen ad on screen" : fmt::format("the {} ad on screen", c.text);
        case Check::Kind::Banner:
            return fmt::format("banner {} {}", num(c.number), c.text);
        case Check::Kind::Analytics:
            return fmt::format("an analytics event containing {}", inQuotes(c.text));
        case Check::Kind::Shared:
            return fmt::format("shared {}", inQuotes(c.text));
        case Check::Kind::Position:
        case Check::Kind::Euler:
        case Check::Kind::Scale:
        case Check::Kind::Velocity: {
            const char* what = c.kind == Check::Kind::Position ? "position"
                               : c.kind == Check::Kind::Euler  ? "euler"
                               : c.kind == Check::Kind::Scale  ? "scale"
                                                               : "velocity";
            if (c.component)
                return fmt::format("{} {} {} on {}", what, kXyz[*c.component], c.compare.text(), t);
            return fmt::format("{} {} on {}", what, c.vector.text(), t);
        }
        case Check::Kind::Heading:
            return fmt::format("heading {} on {}", c.compare.text(), t);
        case Check::Kind::Speed:
            return fmt::format("speed {} {} on {}", c.compare.text(), c.part, t);
        case Check::Kind::Distance:
            return fmt::format("distance {} between {} and {}", c.compare.text(), t, c.other ? c.other->written : "?");
        case Check::Kind::Destroyed:
            return fmt::format("{} destroyed", t);
        case Check::Kind::Animator:
            if (c.part == "state")
                return fmt::format("animator state {} on {}", inQuotes(c.text), t);
            return fmt::format("animator param {} {} on {}", inQuotes(c.key), c.numeric ? c.compare.text() : c.text, t);
        case Check::Kind::Material:
            if (c.part == "color")
                return c.component ? fmt::format("material color {} {} on {}", kRgba[*c.component], c.compare.text(), t)
                                   : fmt::format("material color {} on {}", c.vector.text(), t);
            return fmt::format("material {}{} on {}", c.part == "texture" ? "texture " : "",
                               c.text.empty() ? "none" : inQuotes(c.text), t);
        case Check::Kind::Sprite:
            return fmt::format("sprite {} on {}", c.text.empty() ? "none" : inQuotes(c.text), t);
        case Check::Kind::Sound:
            if (c.part == "clip")
                return fmt::format("sound clip {} on {}", c.text.empty() ? "none" : inQuotes(c.text), t);
            return fmt::format("sound {} {} on {}", c.part, c.compare.text(), t);
    }
    return "?";
}

Outcome evaluate(const Check& c, engine::Engine& e, const LogHistory& log, const AnalyticsHistory& analytics) {
    Lookup lookup(e);
    Outcome o;
    o.expected = expectation(c);
    switch (c.kind) {
        case Check::Kind::Scene: {
            int index = e.scenes().activeSceneIndex();
            const std::string& name = e.scenes().activeSceneName();
            o.holds = c.byName ? name == c.text : index == static_cast<int>(c.number);
            if (index < 0 && name.empty())
                o.got = "no scene";
            else if (index < 0)
                o.got = fmt::format("scene {} (not in the build list)", inQuotes(name));
            else
                o.got = fmt::format("scene {} ({})", index, inQuotes(name));
            return o;
        }
        case Check::Kind::TimeScale:
            o.got = fmt::format("timescale {}", num(e.time().timeScale));
            o.holds = c.compare.holds(e.time().timeScale);
            return o;
        case Check::Kind::Store:
        case Check::Kind::StoreMissing: {
            const auto& values = e.store().values();
            auto it = values.find(c.key);
            if (c.kind == Check::Kind::StoreMissing) {
                o.holds = it == values.end();
                o.got = o.holds ? "missing" : storeValueText(it->second);
                return o;
            }
            if (it == values.end()) {
                // A key never written reads as its type's default, as every script reads it.
                o.got = "missing";
                o.holds = c.storeType == "string" ? c.text.empty() : c.compare.holds(0.0);
                return o;
            }
            o.got = storeValueText(it->second);
            const auto& v = it->second;
            if (c.storeType == "int")
                o.holds = std::holds_alternative<std::int32_t>(v) && c.compare.holds(std::get<std::int32_t>(v));
            else if (c.storeType == "float")
                o.holds = std::holds_alternative<float>(v) && c.compare.holds(std::get<float>(v));
            else
                o.holds = std::holds_alternative<std::string>(v) && std::get<std::string>(v) == c.text;
            return o;
        }
        case Check::Kind::Active:
        case Check::Kind::Inactive: {
            bool wantActive = c.kind == Check::Kind::Active;
            Resolved r = lookup.resolve(c.target);
            bool active = r.object->activeInHierarchy();
            o.got = active ? "active" : (r.object->activeSelf() ? "inactive (an ancestor is inactive)" : "inactive");
            o.holds = active == wantActive;
            return o;
        }
        case Check::Kind::Text: {
            Resolved r = lookup.resolve(c.target);
            std::string text;
            if (auto* field = dynamic_cast<engine::InputField*>(r.component))
                text = field->text();
            else if (auto* t = Lookup::componentOf<engine::Text>(r))
                text = t->text;
            else if (auto* f = Lookup::componentOf<engine::InputField>(r))
                text = f->text();
            else if (auto* child = r.object->getComponentInChildren<engine::Text>(true))
                text = child->text;
            else
                throw wrongKind(c, r, "Text or InputField");
            o.got = inQuotes(text);
            o.holds = text == c.text;
            return o;
        }
        case Check::Kind::Color: {
            Resolved r = lookup.resolve(c.target);
            engine::Color got;
            if (auto* img = dynamic_cast<engine::Image*>(r.component))
                got = img->color;
            else if (auto* txt = dynamic_cast<engine::Text*>(r.component))
                got = txt->color;
            else if (auto* ren = dynamic_cast<engine::Renderer*>(r.component))
                got = ren->color;
            else if (auto* i2 = r.object->getComponent<engine::Image>())
                got = i2->color;
            else if (auto* t2 = r.object->getComponent<engine::Text>())
                got = t2->color;
            else if (auto* r2 = r.object->getComponent<engine::Renderer>())
                got = r2->color;
            else
                throw wrongKind(c, r, "Image, Text or Renderer");
            o.got = colorText(got);
            o.holds = c.vector.holds({got.r, got.g, got.b, got.a});
            return o;
        }
        case Check::Kind::Interactable:
        case Check::Kind::NotInteractable: {
            bool want = c.kind == Check::Kind::Interactable;
            Resolved r = lookup.resolve(c.target);
            bool is = false;
            if (auto* s = Lookup::componentOf<engine::Selectable>(r))
                is = s->interactable && engine::groupsAllowInput(*r.object);
            else if (auto* g = Lookup::componentOf<engine::CanvasGroup>(r))
                is = g->interactable;
            else
                throw wrongKind(c, r, "Button, Slider, Scrollbar, InputField or CanvasGroup");
            o.got = is ? "interactable" : "not interactable";
            o.holds = is == want;
            return o;
        }
        case Check::Kind::Value: {
            Resolved r = lookup.resolve(c.target);
            double v = 0;
            if (auto* s = Lookup::componentOf<engine::Slider>(r))
                v = s->value();
            else if (auto* b = Lookup::componentOf<engine::Scrollbar>(r))
                v = b->value();
            else if (auto* i = Lookup::componentOf<engine::Image>(r))
                v = i->fillAmount();
            else
                throw wrongKind(c, r, "Slider, Scrollbar or Image");
            o.got = num(v);
            o.holds = c.compare.holds(v);
            return o;
        }
        case Check::Kind::Field: {
            const FieldSpec& f = c.field;
            FieldAccess field(f, lookup);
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
                o.got = held ? held->path() : field.holdsReference() ? "an object since destroyed" : "nothing";
                if (c.other)
                    o.holds = held && held == lookup.resolve(*c.other).object;
                else
                    o.holds = !held;
            } else if (f.kind == FieldSpec::Kind::Asset) {
                std::string name = field.assetName();
                o.got = name.empty() ? "none" : inQuotes(name);
                o.holds = name == c.text;
            } else {
                std::string now = field.text();
                o.got = f.scalar == engine::ScalarKind::String ? inQuotes(now) : now;
                o.holds = now == c.text;
            }
            return o;
        }
        case Check::Kind::Playing:
        case Check::Kind::NotPlaying: {
            bool want = c.kind == Check::Kind::Playing;
            Resolved r = lookup.resolve(c.target);
            bool playing = false;
            if (auto* a = dynamic_cast<engine::AudioSource*>(r.component)) {
                playing = a->isPlaying();
            } else {
                auto sources = r.object->getComponents<engine::AudioSource>();
                if (sources.empty())
                    throw wrongKind(c, r, "AudioSource");
                playing = std::any_of(sources.begin(), sources.end(), [](auto* s) { return s->isPlaying(); });
            }
            o.got = playing ? "playing" : "not playing";
            o.holds = playing == want;
            return o;
        }
        case Check::Kind::Log:
        case Check::Kind::NoLog: {
            const engine::LogLine* found = nullptr;
            for (const auto& l : log.lines)
                if (l.text.find(c.text) != std::string::npos) {
                    found = &l;
                    break;
                }
            if (c.kind == Check::Kind::Log) {
                o.holds = found != nullptr;
                o.got = found ? inQuotes(found->text)
                              : fmt::format("none in {} {}", log.lines.size(), log.lines.size() == 1 ? "line" : "lines");
            } else {
                o.holds = found == nullptr;
                o.got = found ? inQuotes(found->text) : "none";
            }
            return o;
        }
        case Check::Kind::Errors: {
            o.holds = c.compare.holds(static_cast<double>(log.errors));
            o.got = fmt::format("{}", log.errors);
            for (auto it = log.lines.rbegin(); it != log.lines.rend(); ++it)
                if (it->level == engine::LogLevel::Error) {
                    o.got += fmt::format(" (the last: {})", inQuotes(it->text));
                    break;
                }
            return o;
        }
        case Check::Kind::Link: {
            auto* app = e.system<engine::Application>();
            if (!app)
                throw ScenarioError("the game has no application service, so no links");
            std::string last = app->lastLink();
            o.got = last.empty() ? "no link" : fmt::format("link {}", inQuotes(last));
            o.holds = last == c.text;
            return o;
        }
        case Check::Kind::AdShowing: {
            auto* network = e.system<engine::ads::AdNetwork>();
            if (!network)
                throw ScenarioError("the game has no simulated ad network");
            std::string now = network->showingName();
            o.got = now == "none" ? "no full-screen ad on screen" : fmt::format("the {} ad on screen", now);
            o.holds = now == c.text;
            return o;
        }
        case Check::Kind::Banner: {
            std::string now(busline::bannerVisibilityName(busline::bannerVisibility(static_cast<int>(c.number))));
            o.got = fmt::format("banner {} {}", num(c.number), now);
            o.holds = now == c.text;
            return o;
        }
        case Check::Kind::Analytics: {
            auto* service = e.system<engine::Analytics>();
            if (!service)
                throw ScenarioError("the game has no analytics service");
            auto matches = [&](const engine::AnalyticsEvent& ev) {
                return ev.text.find(c.text) != std::string::npos || ev.jsonLine().find(c.text) != std::string::npos;
            };
            o.holds = service->contains(c.text) || std::any_of(analytics.events.begin(), analytics.events.end(), matches);
            if (o.holds) {
                o.got = "such an event";
                return o;
            }
            std::size_t n = service->events().size() + analytics.events.size();
            o.got = fmt::format("none in {} {}", n, n == 1 ? "event" : "events");
            const engine::AnalyticsEvent* last = !service->events().empty()  ? &service->events().back()
                                                 : !analytics.events.empty() ? &analytics.events.back()
                                                                             : nullptr;
            if (last)
                o.got += fmt::format(" (the last: {})", inQuotes(last->text));
            return o;
        }
        case Check::Kind::Shared: {
            auto* bridge = e.system<engine::AndroidBridge>();
            if (!bridge)
                throw ScenarioError("the game has no share sheet");
            o.holds = !bridge->shares().empty() && bridge->lastShareText() == c.text;
            o.got = bridge->shares().empty() ? "nothing shared" : fmt::format("shared {}", inQuotes(bridge->lastShareText()));
            return o;
        }
        case Check::Kind::Position:
        case Check::Kind::Euler:
        case Check::Kind::Scale: {
            const engine::Transform& t = lookup.resolve(c.target).object->transform();
            engine::Vector3 v = c.kind == Check::Kind::Position ? t.position()
                                : c.kind == Check::Kind::Euler  ? t.eulerAngles()
                                                                : t.localScale();
            compareNumbers(c, {v.x, v.y, v.z}, o, c.kind == Check::Kind::Euler);
            return o;
        }
        case Check::Kind::Heading: {
            double h = headingOf(lookup.resolve(c.target).object->transform());
            o.got = num(h);
            o.holds = c.compare.holds(h, true);
            return o;
        }
        case Check::Kind::Speed:
        case Check::Kind::Velocity: {
            Resolved r = lookup.resolve(c.target);
            auto* body = Lookup::componentOf<engine::Rigidbody>(r);
            if (!body)
                throw wrongKind(c, r, "Rigidbody");
            engine::Vector3 v = body->velocity;
            if (c.kind == Check::Kind::Velocity) {
                compareNumbers(c, {v.x, v.y, v.z}, o);
                return o;
            }
            double speed = static_cast<double>(v.magnitude()) * (c.part == "km/h" ? 3.6 : 1.0);
            o.got = fmt::format("{} {}", num(speed), c.part);
            o.holds = c.compare.holds(speed);
            return o;
        }
        case Check::Kind::Distance: {
            engine::Vector3 a = lookup.resolve(c.target).object->transform().position();
            engine::Vector3 b = lookup.resolve(*c.other).object->transform().position();
            double d = engine::Vector3::distance(a, b);
            o.got = num(d);
            o.holds = c.compare.holds(d);
            return o;
        }
        case Check::Kind::Destroyed: {
            std::optional<std::string> there = stillThere(c, e, lookup);
            o.holds = !there;
            o.got = there ? *there : "destroyed";
            return o;
        }
        case Check::Kind::Animator: {
            Resolved r = lookup.resolve(c.target);
            auto* animator = Lookup::componentOf<engine::Animator>(r);
            if (!animator)
                throw wrongKind(c, r, "Animator");
            std::string where = Lookup::describe(targetText(c), r);
            if (c.part == "state") {
                bool known = std::any_of(animator->states.begin(), animator->states.end(),
                                         [&](const engine::AnimatorState& s) { return s.name == c.text; });
                if (!known) {
                    std::vector<std::string> all;
                    for (const auto& s : animator->states) all.push_back(inQuotes(s.name));
                    throw ScenarioError(fmt::format("the Animator of {} has no state {} (it has: {})", where, inQuotes(c.text),
                                                    all.empty() ? "none" : names(all, ", ")));
                }
                const std::string& now = animator->currentState();
                o.got = now.empty() ? "no state" : inQuotes(now);
                o.holds = now == c.text;
                return o;
            }
            using PK = engine::Animator::ParameterKind;
            PK kind = animator->parameterKind(c.key);
            if (kind == PK::None)
                throw LookupFailure(fmt::format("the Animator of {} has no parameter {}", where, inQuotes(c.key)));
            const bool isBool = kind == PK::Bool || kind == PK::Trigger;
            if (isBool == c.numeric)
                throw ScenarioError(fmt::format("the parameter {} of {} is {}: write {}", inQuotes(c.key), where,
                                                kind == PK::Bool      ? "a bool"
                                                : kind == PK::Trigger ? "a trigger"
                                                : kind == PK::Float   ? "a float"
                                                                      : "an integer",
                                                isBool ? "true or false" : "a number or a comparison"));
            if (isBool) {
                bool v = kind == PK::Bool ? animator->getBool(c.key) : animator->isTriggerSet(c.key);
                o.got = v ? "true" : "false";
                o.holds = o.got == c.text;
            } else {
                double v = kind == PK::Float ? animator->getFloat(c.key) : animator->getInteger(c.key);
                o.got = num(v);
                o.holds = c.compare.holds(v);
            }
            return o;
        }
        case Check::Kind::Material: {
            Resolved r = lookup.resolve(c.target);
            auto* renderer = Lookup::componentOf<engine::Renderer>(r);
            if (!renderer)
                throw wrongKind(c, r, "Renderer");
            const engine::Material* m = renderer->drawnMaterial();
            if (c.part == "name") {
                // The renderer's own copy of a material goes by the material's name.
                std::string name = m ? m->name : std::string();
                o.got = m ? inQuotes(name) : "no material";
                o.holds = name == c.text || (!c.text.empty() && name == c.text + " (Instance)");
            } else if (c.part == "texture") {
                std::string name = m && m->mainTexture ? m->mainTexture->name : std::string();
                o.got = !m ? "no material" : name.empty() ? "none" : inQuotes(name);
                o.holds = name == c.text;
            } else if (!m) {
                o.got = "no material";
            } else {
                compareNumbers(c, {m->color.r, m->color.g, m->color.b, m->color.a}, o);
            }
            return o;
        }
        case Check::Kind::Sprite: {
            Resolved r = lookup.resolve(c.target);
            auto* image = Lookup::componentOf<engine::Image>(r);
            if (!image)
                throw wrongKind(c, r, "Image");
            std::string name = image->sprite ? image->sprite->name : std::string();
            o.got = name.empty() ? "none" : inQuotes(name);
            o.holds = name == c.text;
            return o;
        }
        case Check::Kind::Sound: {
            Resolved r = lookup.resolve(c.target);
            auto* source = Lookup::componentOf<engine::AudioSource>(r);
            if (!source)
                throw wrongKind(c, r, "AudioSource");
            if (c.part == "clip") {
                std::string name = source->clip ? source->clip->name : std::string();
                o.got = fmt::format("{} ({})", name.empty() ? "none" : inQuotes(name),
                                    source->isPlaying() ? "playing" : "not playing");
                o.holds = name == c.text;
                return o;
            }
            double v = c.part == "volume"  ? source->volume
                       : c.part == "pitch" ? source->pitch
                                           : static_cast<double>(source->starts());
            o.got = num(v);
            o.holds = c.compare.holds(v);
            return o;
        }
    }
    throw ScenarioError("unknown check");
}

}  // namespace app::headless
