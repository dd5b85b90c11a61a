// The commands that write and read the game's state: `set` a field, `expect` a check now,
// `until` a check holds.
#include <fmt/format.h>

#include "app/headless/checks.h"
#include "app/headless/fields.h"
#include "app/headless/numbers.h"
#include "app/headless/scenario_commands.h"

namespace app::headless {

namespace {

using Words = std::vector<Token>;

// `set Type.field [on TARGET] VALUE`: what a scene or a script could write into a field.
void set(Session& s, const Words& t) {
    static const char* usage = "set Type.field [on TARGET] VALUE";
    // Word 0 is the command itself. parseField moves `at` past the field and its target, so what
    // is left from there on is the value.
    std::size_t at = 1;
    FieldSpec f = parseField(t, at, t.size(), s.registry());
    if (at >= t.size())
        throw ScenarioError(fmt::format("too few words: write {}", usage));
    std::vector<Token> values(t.begin() + static_cast<std::ptrdiff_t>(at), t.end());
    // Scalars and references take exactly one value; calling this before the write refuses a
    // surplus or unquoted multi-word value while the field is still untouched.
    auto one = [&]() -> const Token& {
        if (values.size() != 1)
            throw ScenarioError(
                fmt::format("{} is {}: write one value after it, got {}", f.written, f.describeKind(), values.size()));
        return values.front();
    };
    Lookup look = s.lookup();
    std::string shown;
    if (f.kind == FieldSpec::Kind::Scalar) {
        const Token& v = one();
        FieldAccess(f, look).setText(v);
        shown = v.raw;
    } else if (f.kind == FieldSpec::Kind::Numbers) {
        std::size_t want = f.isNumber() ? 1 : f.components.size();
        // A colour may be given one number short: for four components, both `1 0 0 1` and `1 0 0`
        // are accepted.
        const bool colour = f.isVector() && f.components.front() == "r";
        if (values.size() != want && !(colour && values.size() + 1 == want))
            throw ScenarioError(fmt::format("{} is {}: write {} {}, got {}", f.written, f.describeKind(), want,
                                            want == 1 ? "number" : "numbers", values.size()));
        std::vector<double> numbers;
        for (const Token& v : values) numbers.push_back(readNumber(v, "each number"));
        // Only the short colour gets here with too few numbers, and its last component becomes 1,
        // so `1 0 0` is written as 1 0 0 1.
        if (numbers.size() < want)
            numbers.push_back(1);
        FieldAccess(f, look).setNumbers(numbers);
        for (const Token& v : values) shown += (shown.empty() ? "" : " ") + v.raw;
    } else if (f.kind == FieldSpec::Kind::Reference && !f.list) {
        const Token& v = one();
        engine::Object* o = nullptr;
        // The bare word none clears the reference by leaving the object null, while "none" in
        // quotes is looked up as a target like any other name.
        if (v.quoted || v.text != "none") {
            Resolved r = look.resolve(parseTarget(v, false, s.registry()));
            // A target that names a component refers to that component, otherwise to the object
            // itself.
            o = r.component ? static_cast<engine::Object*>(r.component) : r.object;
        }
        FieldAccess(f, look).setObject(o, v.raw);
        shown = v.raw;
    } else {
        throw ScenarioError(
            fmt::format("set takes plain values, vectors, colours, numbers of a list and references; {} is {}", f.written,
                        f.kind == FieldSpec::Kind::Reference ? "an item of a list of references" : f.describeKind()));
    }
    s.trace(fmt::format("set {} to {}", f.shown(), shown));
}

// Evaluates once, without running a frame. A LookupFailure is not caught here, unlike in until, so
// a target that can't be found now ends the command by exception.
void expect(Session& s, const Words& t) {
    Check c = parseCheck(t, 1, t.size(), s.registry());
    Outcome o = evaluate(c, s.engine(), s.log, s.analytics, BusContacts{s.player().contacts(), s.player().lastContact()});
    if (o.holds)
        s.pass();
    else
        s.fail(o.expected, o.got);
}

void until(Session& s, const Words& t) {
    std::size_t end = t.size();
    double seconds = 120;
    // A last `within N` is always the time limit, so a comparison with a tolerance needs its own
    // before it: `5 within 0.5 within 10` allows 0.5 and waits 10 seconds. Four words are the
    // least that leave one for the check.
    if (end >= 4 && !t[end - 2].quoted && t[end - 2].text == "within") {
        seconds = readSeconds(t[end - 1], "the seconds to wait");
        end -= 2;
    }
    Check c = parseCheck(t, 1, end, s.registry());
    std::string got;
    const long long limit = s.framesFor(seconds);
    // The check comes before each frame and once more after the last: a limit of 120 means up to
    // 120 frames and 121 evaluations, and a limit of 0 tests just the present state.
    for (long long i = 0;; ++i) {
        try {
            Outcome o = evaluate(c, s.engine(), s.log, s.analytics, BusContacts{s.player().contacts(), s.player().lastContact()});
            if (o.holds) {
                // Settling comes before the pass, so that the next command meets a scene that is
                // already running.
                if (c.bringsScene())
                    s.settleNewScene();
                return s.pass();
            }
            got = o.got;
        } catch (const LookupFailure& e) {
            got = e.what();  // it may yet appear
        }
        if (i >= limit)
            break;
        s.frame();
    }
    // `got` holds what the last evaluation saw, or why its target could not be found.
    s.fail(fmt::format("{} within {} s", expectation(c), numberText(seconds)), got);
}

}  // namespace

const ScenarioCommand kSetCommand{"set", "set", set};
const ScenarioCommand kExpectCommand{"expect", "expect", expect};
const ScenarioCommand kUntilCommand{"until", "until", until};

}  // namespace app::headless
