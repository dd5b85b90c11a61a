/*
 * Turns the words of a check into a `Check` and evaluates it against the running engine.
 * `parseCheck` finds the entry by its first word, lets the entry's parser consume the rest through
 * a `CheckReader`, and refuses leftovers. `evaluate` later hands the parsed check and a context to
 * that same entry, which fills an `Outcome`. Between the two sit the helpers that entries share:
 * reading numbers, tolerances and vectors, comparing them, and wording the messages. `kind` links
 * the steps, so it must be set before a check can be described or evaluated.
 */
#include "app/headless/checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "app/headless/check_table.h"
#include "app/headless/numbers.h"

namespace app::headless {

namespace {

// Every check, in the order `unknown check` lists them: a new check is one entry here.
const CheckKind* const kChecks[] = {
    &kSceneCheck,      &kTimeScaleCheck,    &kStoreCheck,           &kActiveCheck,   &kInactiveCheck,  &kTextCheck,
    &kColorCheck,      &kInteractableCheck, &kNotInteractableCheck, &kValueCheck,    &kFieldCheck,     &kPlayingCheck,
    &kNotPlayingCheck, &kLogCheck,          &kNoLogCheck,           &kErrorsCheck,   &kLinkCheck,      &kAdShowingCheck,
    &kBannerCheck,     &kAnalyticsCheck,    &kSharedCheck,          &kPositionCheck, &kHeadingCheck,   &kEulerCheck,
    &kScaleCheck,      &kSpeedCheck,        &kVelocityCheck,        &kDistanceCheck, &kDestroyedCheck, &kAnimatorCheck,
    &kMaterialCheck,   &kSpriteCheck,       &kSoundCheck,           &kContactsCheck,
};

// How far apart two angles are, the short way round.
double angleBetween(double a, double b) {
    // For 350 and 10 the difference is 340, and the smaller of 340 and 20 is 20. Wrapping first
    // copes with angles more than a turn apart: 725 against 0 gives 5. The result lies between 0
    // and 180.
    double d = wrapped(std::fabs(a - b));
    return std::min(d, 360.0 - d);
}

}  // namespace

// ---------------------------------------------------------------- comparisons

bool Comparison::holds(double v, bool angular) const {
    // NaN and infinities satisfy no comparison. Without this, an infinite speed would pass `> 5`.
    if (!std::isfinite(v))
        return false;
    switch (op) {
        case Op::Equal:
            // The tolerance applies even when no `within` was written, in which case it is the
            // Comparison's initial one. The boundary itself counts as equal.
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

// `within` changes the rule. Without it every component must match on its own within the initial
// tolerance; with it the overall distance counts. Wanting 0 0 0 within 5, the values 3 4 0 hold
// (distance 5), while 4 4 0 do not (about 5.66).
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

// ---------------------------------------------------------------- reading

const Token& CheckReader::next() {
    // `end` marks the end of this check's words, not of the token list, so a check cannot read
    // into whatever follows it on the same line.
    if (at >= end)
        throw ScenarioError(fmt::format("too few words: write {}", form));
    return tokens[at++];
}

TargetSpec CheckReader::target() {
    return parseTarget(next(), false, registry);
}

void CheckReader::done() const {
    if (at < end)
        throw ScenarioError(fmt::format("unexpected {}: write {}", tokens[at].raw, form));
}

std::string num(double v) {
    return numberText(v == 0 ? 0.0 : v);
}

std::string numbersText(const std::vector<double>& v) {
    std::string out;
    for (double x : v) out += (out.empty() ? "" : " ") + num(x);
    return out;
}

std::string names(const std::vector<std::string>& n, const char* between) {
    std::string out;
    for (const auto& s : n) out += (out.empty() ? "" : between) + s;
    return out;
}

// Without `within` nothing is consumed and both outputs keep their values, so the caller's initial
// tolerance stands. `tolerant` records that one was written, which alters how vectors are compared
// and how messages read.
void tolerance(CheckReader& r, double& tol, bool& tolerant) {
    if (!r.nextIs("within"))
        return;
    r.next();
    tol = readNumber(r.next(), "the tolerance after within");
    if (tol < 0)
        throw ScenarioError(fmt::format("the tolerance after within cannot be below 0, got {}", r.tokens[r.at - 1].raw));
    tolerant = true;
}

// Accepts an operator and a number, `between` and two numbers, or a bare number. `within` is read
// after `==` or a bare number but not after an ordering, so in `< 5 within 1` the last two words
// are left over and `done` rejects them.
Comparison comparison(CheckReader& r, const char* what, bool whole) {
    Comparison c;
    auto value = [&](const Token& t, const char* which) {
        return whole ? static_cast<double>(readWhole(t, which)) : readNumber(t, which);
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
        // Equal ends are allowed: `between 3 3` holds at exactly 3, since both ends are inclusive.
        if (c.upper < c.value)
            throw ScenarioError(fmt::format("between takes the lower end first, got between {} {}", num(c.value), num(c.upper)));
        return c;
    }
    c.value = value(t, what);
    tolerance(r, c.tolerance, c.tolerant);
    return c;
}

std::string relation(const Comparison& c) {
    return c.op == Comparison::Op::Equal ? "= " + c.text() : c.text();
}

void measure(CheckReader& r, Check& c, const std::vector<std::string>& components, bool words, const std::string& what,
             const std::string& oneComponent) {
    // A component name in first place selects the one-number form, as in `y > 2`; `component` is
    // then the name's index in the list, and `vector` is left alone. A quoted word is not taken as
    // a name.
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
    // The last two words are discounted when they are `within D`: `1 2 3 within 0.5` has 5 words
    // left and 3 numbers. Testing for at least 2 first keeps `end - 2` from pointing before this
    // check's remaining words.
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
    for (std::size_t i = 0; i < given; ++i) c.vector.values.push_back(readNumber(r.next(), "each number of a vector"));
    // Just a colour can be one number short here, since the count test above has thrown for
    // anything else; the missing A becomes 1.
    if (given < components.size())
        c.vector.values.push_back(1);
    tolerance(r, c.vector.tolerance, c.vector.tolerant);
}

const std::vector<std::string> kXyz{"x", "y", "z"};
const std::vector<std::string> kRgba{"r", "g", "b", "a"};

// fmod keeps the sign of its input, so -90 stays -90 and needs a full turn added to become 270,
// while 725 becomes 5. A negative value very close to 0 can round up to 360 itself.
double wrapped(double degrees) {
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

LookupFailure wrongKind(const Check& c, const Resolved& r, const char* wants) {
    return LookupFailure(fmt::format("{} has no {}", Lookup::describe(c.target.written, r), wants));
}

// The index in `component` comes from the name list given to `measure`, so `v` must be in that
// order: x y z, or r g b a. `at` throws if the index lies outside it.
void compareNumbers(const Check& c, const std::vector<double>& v, Outcome& o, bool angular) {
    if (c.component) {
        double x = v.at(*c.component);
        o.got = num(x);
        o.holds = c.compare.holds(x, angular);
    } else {
        o.got = numbersText(v);
        o.holds = c.vector.holds(v, angular);
    }
}

std::string nameOrNone(const std::string& name) {
    return name.empty() ? "none" : inQuotes(name);
}

// Quoting keeps a thing really called none reachable: `none` gives an empty name, `"none"` gives
// the four letters.
std::string nameWord(CheckReader& r) {
    const Token& v = r.next();
    return v.text == "none" && !v.quoted ? std::string() : v.text;
}

// ---------------------------------------------------------------- the checks

bool Check::bringsScene() const {
    return kind && kind->bringsScene;
}

Check parseCheck(const std::vector<Token>& tokens, std::size_t begin, std::size_t end, const engine::Registry& registry) {
    if (begin >= end)
        throw ScenarioError("a check is missing (e.g. scene N, active TARGET, text TARGET \"TEXT\", log \"TEXT\")");
    const Token& word = tokens[begin];
    // A quoted word is never a check's name.
    const CheckKind* const* found = word.quoted ? std::end(kChecks)
                                                : std::find_if(std::begin(kChecks), std::end(kChecks),
                                                               [&](const CheckKind* k) { return k->word == word.text; });
    if (found == std::end(kChecks)) {
        std::string all;
        for (const CheckKind* k : kChecks) all += (all.empty() ? "" : ", ") + std::string(k->word);
        throw ScenarioError(fmt::format("unknown check {} (one of: {})", word.raw, all));
    }
    // The order matters: `kind` is set before parsing because an entry's parser may read it, and
    // `done` runs afterwards, when any word the entry did not consume is an error. Reading starts
    // at `begin + 1`, past the check's name.
    Check c;
    c.kind = *found;
    CheckReader r{tokens, begin + 1, end, c.kind->usage, registry};
    c.kind->parse(r, c);
    r.done();
    return c;
}

std::string expectation(const Check& check) {
    return check.kind ? check.kind->describe(check) : "?";
}

Outcome evaluate(const Check& check, engine::Engine& engine, const LogHistory& log, const AnalyticsHistory& analytics,
                 const BusContacts& contacts) {
    if (!check.kind)
        throw ScenarioError("unknown check");
    // The context, with its Lookup, is built anew for each evaluation and holds references to the
    // arguments, so it must not outlive this call.
    CheckContext game{engine, log, analytics, Lookup(engine), contacts};
    Outcome o;
    // `expected` is filled here for all entries, which leaves them `got` and `holds`. If the entry
    // throws, no Outcome is returned and the caller gets the exception instead.
    o.expected = expectation(check);
    check.kind->evaluate(check, game, o);
    return o;
}

}  // namespace app::headless
