// What the player does in a scenario: presses, slides and types into the UI, calls bound
// methods, drives the bus, holds keys, clicks the screen, and records a target's course.
// In order: the UI (press, slide, type, call), the bus (enter, leave, touch, drive), then
// keys, the pad, the pointer and records (key, pad, click, record), and last the table's entries.
#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "platform/controls/gamepad.h"
#include "platform/controls/keyboard.h"
#include "platform/services/ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"

#include "app/headless/fields.h"
#include "app/headless/numbers.h"
#include "app/headless/scenario_commands.h"

namespace app::headless {

namespace fs = std::filesystem;

namespace {

using Words = std::vector<Token>;

// Why a widget takes no input from the player right now.
std::string whyNotPressable(const engine::Selectable& s) {
    // The checks run from the widest cause to the narrowest, and the first one that applies is the
    // reason reported. An object whose own flag is on but which is not active in the hierarchy is
    // switched off by a parent, so the text points at the ancestor.
    if (!s.gameObject().activeInHierarchy())
        return s.gameObject().activeSelf() ? "inactive (an ancestor is inactive)" : "inactive";
    if (!s.enabled())
        return fmt::format("its {} is disabled", s.typeName());
    if (!s.interactable)
        return "not interactable";
    // Reached by elimination: the object is active and the widget is enabled and interactable. The
    // answer therefore holds only for a widget whose isPressable() was false, and the callers here
    // test that first.
    return "blocked by a CanvasGroup";
}

// Presses one button, named either as an object or by the method its click list calls. With
// optional set (try press), a target that cannot be found or a button that takes no input makes
// the command do nothing; without it, the first throws LookupFailure and the second is recorded
// through s.fail.
void press(Session& s, const Token& token, bool optional) {
    // Parsed outside the try block, so a badly written target is an error even for try press; the
    // handler below forgives just a failed lookup. The true admits the Type.method form, which is
    // the Kind::Call case.
    TargetSpec target = parseTarget(token, true, s.registry());
    Lookup look = s.lookup();
    engine::Button* button = nullptr;
    try {
        if (target.kind == TargetSpec::Kind::Call) {
            auto buttons = look.buttonsCalling(target);
            if (buttons.empty()) {
                if (optional)
                    return;
                throw LookupFailure(fmt::format("no button's click list calls {}", target.written));
            }
            // Several buttons may call the same method, for example one on each of two menus. The
            // first pressable one is used. If none is, the first of the list stays chosen, so that
            // the check further down has a button whose refusal it can explain.
            button = buttons.front();
            for (engine::Button* b : buttons)
                if (b->isPressable()) {
                    button = b;
                    break;
                }
        } else {
            // An object target must itself yield a Button. An object that was found but has no
            // Button counts as a failed lookup, so try press passes over it as well.
            Resolved r = look.resolve(target);
            button = Lookup::componentOf<engine::Button>(r);
            if (!button)
                throw LookupFailure(fmt::format("{} has no Button", Lookup::describe(target.written, r)));
        }
    } catch (const LookupFailure&) {
        if (optional)
            return;
        throw;
    }
    // No press is sent to a button that would refuse it, so the scenario cannot do what a player
    // could not.
    if (!button->isPressable()) {
        if (!optional)
            s.fail(fmt::format("{} to be pressable", target.written), whyNotPressable(*button));
        return;
    }
    std::string path = button->gameObject().path();
    // The path is added when it differs from what was written: a target written Play that resolves
    // to Canvas/Play is traced as press Play (Canvas/Play), while one written as the full path is
    // shown once.
    s.trace(path == target.written ? fmt::format("press {}", path) : fmt::format("press {} ({})", target.written, path));
    // The pointer is noted as the input device before the press, so whatever the click list runs
    // already finds it set. The trace line likewise comes first and stands ahead of anything the
    // press causes.
    s.engine().input().noteDevice(engine::InputDevice::Pointer);
    button->press();
}

// The widget of type W the player would use, or a failed command (null) when it takes no input.
template <class W>
W* widget(Session& s, const Token& token, const char* kinds) {
    // The false means that the Type.method form is not asked for here, since a widget is named by
    // its object. Whether the widget takes input is a separate question that the caller puts to
    // takesInput.
    TargetSpec target = parseTarget(token, false, s.registry());
    Resolved r = s.lookup().resolve(target);
    W* w = Lookup::componentOf<W>(r);
    if (!w)
        throw LookupFailure(fmt::format("{} has no {}", Lookup::describe(target.written, r), kinds));
    return w;
}

// Returns whether the player could use the widget now, and records the failure itself when not. A
// caller just has to stop on false and needs no message of its own.
bool takesInput(Session& s, const engine::Selectable& widget, const Token& token) {
    if (widget.isPressable())
        return true;
    s.fail(fmt::format("{} to take input", token.raw), whyNotPressable(widget));
    return false;
}

// Sets a Slider or a Scrollbar to a value. The number is read before the target is looked up, so a
// bad number is reported first even when the target is missing too. The Slider is tried first, so
// an object that yields both has its Slider moved.
void slide(Session& s, const Token& token, const Token& value) {
    double v = readNumber(value, "the value");
    TargetSpec target = parseTarget(token, false, s.registry());
    Resolved r = s.lookup().resolve(target);
    if (auto* slider = Lookup::componentOf<engine::Slider>(r)) {
        if (takesInput(s, *slider, token)) {
            s.trace(fmt::format("slide {} to {}", target.written, numberText(v)));
            slider->setValue(static_cast<float>(v));
        }
        // Returns also when the widget took no input: takesInput has recorded that failure, and
        // going on would add a wrong complaint about a missing Slider.
        return;
    }
    if (auto* b = Lookup::componentOf<engine::Scrollbar>(r)) {
        if (takesInput(s, *b, token)) {
            s.trace(fmt::format("slide {} to {}", target.written, numberText(v)));
            b->setValue(static_cast<float>(v));
        }
        return;
    }
    throw LookupFailure(fmt::format("{} has no Slider or Scrollbar", Lookup::describe(target.written, r)));
}

void type(Session& s, const Token& token, const Token& text) {
    // Throws LookupFailure if the target has no InputField, so field is not null below.
    auto* field = widget<engine::InputField>(s, token, "InputField");
    if (!takesInput(s, *field, token))
        return;
    s.trace(fmt::format("type {} into {}", inQuotes(text.text), token.raw));
    // The player types the whole text, then leaves the field.
    field->setText(text.text);
    // Submit has to follow setText, so that whatever reacts to the end of editing finds the new
    // text in the field.
    field->submit();
}

// Runs a component's bound method without a button. The argument may stand inside the target or as
// a third word, and the method is invoked on the first component of the type that the lookup
// gives.
void call(Session& s, const std::vector<Token>& t) {
    TargetSpec target = parseTarget(t[1], true, s.registry());
    if (target.kind != TargetSpec::Kind::Call)
        throw ScenarioError(fmt::format("call names a bound method: write call Type.method [ARG], got {}", t[1].raw));
    // The two places for an argument exclude each other, so neither silently wins over the other.
    if (target.arg && t.size() > 2)
        throw ScenarioError("give the argument once: call Type.method ARG");
    const engine::TypeInfo& type = s.lookup().type(target.name);
    if (!type.isComponent)
        throw ScenarioError(fmt::format("call needs a component type; {} is not one", target.name));
    const engine::MethodInfo* method = type.findMethod(target.member);
    // From here on both spellings are one: the argument from the target, or the third word in its
    // place. The check above guarantees that at most one of them is present.
    std::optional<Token> argToken = target.arg;
    if (t.size() > 2)
        argToken = t[2];
    engine::EventCall c;
    c.method = method;
    if (argToken) {
        // The word is converted with the method at hand, because the method's argument kind
        // decides how the text is to be read.
        c.arg = s.lookup().argument(*argToken, *method);
        c.hasArg = true;
    } else if (method->arg != engine::ArgKind::None) {
        // A method that takes an argument is not called without one; the message names the kind it
        // wants.
        throw ScenarioError(
            fmt::format("{} takes {}: write call {} ARG", target.written, engine::argKindName(method->arg), target.written));
    }
    // Looked up after the argument checks, so a wrongly written call is reported as such even when
    // no such component exists at the moment.
    engine::Component* self = s.lookup().first(type);
    if (!self)
        throw LookupFailure(fmt::format("no {} component exists", target.name));
    c.target = engine::Ref<engine::Object>(self);
    // Through an event list, as a scene's bound call runs: under the fault guard.
    engine::EventList list;
    // The list is local and holds this one call, so invoking it runs nothing else.
    list.calls.push_back(c);
    list.invoke();
}

// `enter` and `leave`: the bus moves into the target's trigger, or back out of it.
void enterOrLeave(Session& s, const Token& token, PlayerOutcome (Player::*step)(const std::string&, const Resolved&)) {
    // Both commands differ just in the Player step, passed as a member pointer. The step reports a
    // refusal in its outcome, which becomes a failure of the scenario; a target that cannot be
    // resolved is raised by the lookup before the bus is asked to move.
    TargetSpec target = parseTarget(token, false, s.registry());
    Resolved r = s.lookup().resolve(target);
    PlayerOutcome o = (s.player().*step)(target.written, r);
    if (!o.ok)
        s.fail(o.expected, o.got);
}

// Hands the resolved target to the player. Unlike enter and leave, there is no outcome to check
// here.
void touch(Session& s, const Token& token) {
    TargetSpec target = parseTarget(token, false, s.registry());
    Resolved r = s.lookup().resolve(target);
    s.player().touch(target.written, r);
}

// `drive route [speed KMH] [within SECONDS]`: the autopilot drives the level's route on from
// where the bus stands until the level takes the bus over or the route is driven.
void driveRoute(Session& s, const std::vector<Token>& t) {
    static const char* usage = "drive route [speed KMH] [within SECONDS]";
    // The values used when the words are left out: 40 km/h, and at most 300 seconds of driving.
    double kmh = 40, seconds = 300;
    bool haveSpeed = false, haveWithin = false;
    // Options come as pairs of word and value, in either order. For drive route speed 60 within
    // 120 the loop sees speed at index 2 and within at index 4.
    for (std::size_t i = 2; i < t.size(); i += 2) {
        // A quoted word becomes an empty string, which matches neither option, so "speed" in
        // quotes is refused as unexpected.
        const std::string& k = t[i].quoted ? std::string() : t[i].text;
        // Refuses an option with no value after it, an unknown word, and an option given twice.
        // Past this line t[i + 1] exists, which both branches below depend on.
        if (i + 1 >= t.size() || (k != "speed" && k != "within") || (k == "speed" && haveSpeed) || (k == "within" && haveWithin))
            throw ScenarioError(fmt::format("unexpected {}: write {}", t[i].raw, usage));
        if (k == "speed") {
            kmh = readNumber(t[i + 1], "the speed");
            // Written as a negated range so that a value that is not a number fails too: its
            // comparisons are false, and the negation makes that an error.
            if (!(kmh >= 5 && kmh <= 120))
                throw ScenarioError(fmt::format("the speed must be between 5 and 120 km/h, got {}", t[i + 1].raw));
            haveSpeed = true;
        } else {
            seconds = readSeconds(t[i + 1], "the seconds to drive at most");
            haveWithin = true;
        }
    }
    AutopilotResult r = s.player().autopilot().drive(static_cast<float>(kmh), seconds);
    if (!r.ok)
        s.fail(r.expected, r.got);
}

// Drives with fixed inputs for a time, or passes on to driveRoute. The pairs may come in any
// order; throttle and for are required, and the other inputs keep the defaults of DriveInputs when
// left out.
void drive(Session& s, const std::vector<Token>& t) {
    // The unquoted word route must be caught here, since the loop below would refuse it as
    // unexpected.
    if (t.size() >= 2 && !t[1].quoted && t[1].text == "route")
        return driveRoute(s, t);
    static const char* usage = "drive throttle T [brake B] [steer S] [handbrake H] for SECONDS";
    DriveInputs in;
    bool haveFor = false, haveThrottle = false;
    double seconds = 0;
    std::size_t i = 1;
    // Reads the value after the word at i, checks its range with both ends allowed, and moves i
    // past the pair. This is what advances the loop below: for drive throttle 1 for 2, i goes 1,
    // 3, 5 and stops at the size, 5.
    auto value = [&](const char* what, double lo, double hi) {
        if (i + 1 >= t.size())
            throw ScenarioError(fmt::format("{} needs a value: write {}", what, usage));
        double v = readNumber(t[i + 1], what);
        if (v < lo || v > hi)
            throw ScenarioError(fmt::format("{} must be between {} and {}, got {}", what, lo, hi, t[i + 1].raw));
        i += 2;
        return v;
    };
    while (i < t.size()) {
        const std::string& k = t[i].text;
        // A second throttle fails this test and falls through to the error at the end, as a second
        // for does. A repeated brake, steer or handbrake replaces the earlier value.
        if (k == "throttle" && !haveThrottle) {
            in.throttle = static_cast<float>(value("throttle", 0, 1));
            haveThrottle = true;
        } else if (k == "brake") {
            in.brake = static_cast<float>(value("brake", 0, 1));
        } else if (k == "steer") {
            in.steer = static_cast<float>(value("steer", -1, 1));
        } else if (k == "handbrake") {
            in.handbrake = static_cast<float>(value("handbrake", 0, 1));
        } else if (k == "for" && !haveFor) {
            seconds = value("for", 0, kMaxSeconds);
            haveFor = true;
        } else {
            throw ScenarioError(fmt::format("unexpected {}: write {}", t[i].raw, usage));
        }
    }
    // Checked after the loop because the order of the words is free; only now is it known that one
    // of the two is missing.
    if (!haveThrottle || !haveFor)
        throw ScenarioError(fmt::format("too few words: write {}", usage));
    PlayerOutcome o = s.player().drive(in, seconds);
    if (!o.ok)
        s.fail(o.expected, o.got);
}

// `route stats [clock FIELD]`: one line of the route's figures, with the number FIELD
// holds as the clock left.
void routeStats(Session& s, const std::vector<Token>& t) {
    static const char* usage = "route stats [clock FIELD]";
    if (t.size() < 2 || t[1].quoted || t[1].text != "stats")
        throw ScenarioError(fmt::format("route goes with stats: write {}", usage));
    std::string clock;
    if (t.size() > 2) {
        // The clock word needs at least one word after it. With three words, as in route stats
        // clock, the size is below 4 and the error comes before parseField would look at index 3.
        if (t[2].quoted || t[2].text != "clock" || t.size() < 4)
            throw ScenarioError(fmt::format("unexpected {}: write {}", t[2].raw, usage));
        // parseField moves this index past the words it uses, so a field may span several words.
        // If the index does not end at the size, the word it stopped on is left over and is named
        // in the error.
        std::size_t at = 3;
        FieldSpec field = parseField(t, at, t.size(), s.registry());
        if (at != t.size())
            throw ScenarioError(fmt::format("unexpected {}: write {}", t[at].raw, usage));
        if (!field.isNumber())
            throw ScenarioError(fmt::format("the clock must be a number; {} is {}", field.shown(), field.describeKind()));
        // Holds its own leading comma, so that the report reads right without a clock, when the
        // string is empty.
        clock = fmt::format(", clock left {:.1f} s", FieldAccess(field, s.lookup()).number());
    }
    // Reads the autopilot's figures without driving, so the report can stand after any drive. The
    // last contact is shown only when the count is above zero.
    const RouteFigures f = s.player().autopilot().figures();
    std::string last = s.player().lastContact();
    s.report(fmt::format("route length {:.1f} m, driven {:.1f} m in {:.1f} s, stops {} of {}{}, contacts {}{}", f.length,
                         f.progress, f.drivenSeconds, f.stopsDone, f.stops, clock, s.player().contacts(),
                         s.player().contacts() > 0 ? " (the last: " + last + ")" : std::string()));
}

// ---------------------------------------------------------------- keys, pointer, records

// `key NAME for SECONDS`, `key tap NAME`, `key down NAME`, `key up NAME`: the key as the
// window hands it to the game. NAME may take several words (`Left Shift`).
void key(Session& s, const std::vector<Token>& t) {
    static const char* usage = "key NAME for SECONDS, key tap NAME, key down NAME or key up NAME";
    enum class Way { For, Tap, Down, Up };
    // The fourth form has no leading word, so For is assumed until tap, down or up is found in
    // second place.
    Way way = Way::For;
    std::size_t from = 1, to = t.size();
    const std::string second = t.size() > 1 && !t[1].quoted ? t[1].text : std::string();
    if (second == "tap" || second == "down" || second == "up") {
        way = second == "tap" ? Way::Tap : second == "down" ? Way::Down : Way::Up;
        from = 2;
    }
    double seconds = 0;
    if (way == Way::For) {
        // The shortest form, key W for 2, has four words. The for is looked for from the end
        // because the name may span several words: key Left Shift for 2 has five words, to becomes
        // 3, and indexes 1 and 2 form the name.
        if (to < 4 || t[to - 2].quoted || t[to - 2].text != "for")
            throw ScenarioError(fmt::format("{}: write {}", to < 2 ? "too few words" : "how long is the key held", usage));
        seconds = readSeconds(t[to - 1], "the seconds to hold the key");
        to -= 2;
    }
    // Catches key tap, key down or key up with no name after it, where from and to are both 2.
    if (from >= to)
        throw ScenarioError(fmt::format("too few words: write {}", usage));
    std::string name;
    // Joins the words with single spaces, so a name gives the same label whether it is quoted as
    // one word or written as several.
    for (std::size_t i = from; i < to; ++i) name += (i > from ? " " : "") + t[i].text;
    const engine::Key k = engine::keyFromLabel(name);
    if (k == engine::Key::None)
        throw ScenarioError(fmt::format("{} is no key (keys: {})", inQuotes(name), engine::keyLabelsHint()));
    // The held state keeps downs and ups in pairs: an up needs a held key, and the other three
    // forms need a free one. Without the latter, a tap of a key held by key down would release it
    // at its end.
    const bool held = s.player().keyHeld(k);
    if (way == Way::Up) {
        if (!held)
            throw ScenarioError(fmt::format("{} is not held: key down {} first", name, name));
        s.trace(fmt::format("key up {}", name));
        return s.player().keyUp(k);
    }
    if (held)
        throw ScenarioError(fmt::format("{} is held already: key up {} first", name, name));
    if (way == Way::Down) {
        s.trace(fmt::format("key down {}", name));
        return s.player().keyDown(k);
    }
    s.trace(way == Way::Tap ? fmt::format("key tap {}", name) : fmt::format("key {} for {} s", name, numberText(seconds)));
    // The frames have to run between down and up, for it is during them that the game sees the key
    // held. A tap lasts one frame; for SECONDS is converted to frames by the session.
    s.player().keyDown(k);
    s.frames(way == Way::Tap ? 1 : s.framesFor(seconds));
    s.player().keyUp(k);
}

// `pad tap BUTTON`, `pad BUTTON for SECONDS`, `pad trigger left|right VALUE for SECONDS`,
// `pad stick X Y for SECONDS`: a game pad as the window reads it, showing that for one
// frame (a tap) or that long, then back at rest. BUTTON may take two words (`Right Shoulder`).
void pad(Session& s, const std::vector<Token>& t) {
    static const char* usage =
        "pad tap BUTTON, pad BUTTON for SECONDS, pad trigger left|right VALUE for SECONDS or pad stick X Y for SECONDS";
    // Gives an empty string for a quoted word or an index past the end, so the comparisons below
    // need no bounds check of their own.
    auto word = [&](std::size_t i) { return i < t.size() && !t[i].quoted ? t[i].text : std::string(); };
    auto within = [](const Token& tok, double lo, double hi, const char* what) {
        const double v = readNumber(tok, what);
        if (v < lo || v > hi)
            throw ScenarioError(fmt::format("{} must be from {} to {}, got {}", what, numberText(lo), numberText(hi), tok.text));
        return static_cast<float>(v);
    };
    // Starts at rest and has one control set by the branches below, so each pad command shows a
    // single button, trigger or stick.
    engine::PadState state;
    std::size_t end = t.size();
    long long frames = 1;
    std::string shown;
    // All forms but tap must end in for SECONDS. Those two words are cut off here, so pad trigger
    // left 0.5 for 2 goes from six words to an end of 4, which is what the trigger and stick
    // checks expect.
    if (word(1) != "tap") {
        if (end < 4 || word(end - 2) != "for")
            throw ScenarioError(fmt::format("{}: write {}", end < 2 ? "too few words" : "how long does the pad show it", usage));
        const double seconds = readSeconds(t[end - 1], "the seconds the pad shows it");
        frames = s.framesFor(seconds);
        end -= 2;
        shown = fmt::format(" for {} s", numberText(seconds));
    }
    // With tap in second place the name starts at index 2. Neither the trigger nor the stick
    // branch can then match, so tap applies to buttons alone.
    const std::size_t from = word(1) == "tap" ? 2 : 1;
    if (word(1) == "trigger") {
        if (end != 4 || (word(2) != "left" && word(2) != "right"))
            throw ScenarioError(fmt::format("write pad trigger left|right VALUE for SECONDS"));
        (word(2) == "left" ? state.leftTrigger : state.rightTrigger) = within(t[3], 0, 1, "the trigger's travel");
        s.trace(fmt::format("pad trigger {} {}{}", word(2), t[3].text, shown));
    } else if (word(1) == "stick") {
        if (end != 4)
            throw ScenarioError("write pad stick X Y for SECONDS (X -1 left .. 1 right, Y -1 up .. 1 down)");
        state.leftX = within(t[2], -1, 1, "the stick's x");
        state.leftY = within(t[3], -1, 1, "the stick's y");
        s.trace(fmt::format("pad stick {} {}{}", t[2].text, t[3].text, shown));
    } else {
        if (from >= end)
            throw ScenarioError(fmt::format("too few words: write {}", usage));
        std::string name;
        for (std::size_t i = from; i < end; ++i) name += (i > from ? " " : "") + t[i].text;
        const engine::PadButton b = engine::padButtonFromName(name);
        // Count, the end marker of the button list, stands for a name that matched nothing. It
        // must not reach state.set.
        if (b == engine::PadButton::Count)
            throw ScenarioError(fmt::format("{} is no pad button (buttons: {})", inQuotes(name), engine::padButtonNamesHint()));
        state.set(b);
        s.trace(fmt::format("pad {}{}{}", from == 2 ? "tap " : "", name, shown));
    }
    s.player().setPad(state);
    s.frames(frames);
    // The empty state puts everything back to rest after the frames have run; otherwise the
    // button, trigger or stick would stay as shown for the following commands.
    s.player().setPad({});
}

// `click X Y [for SECONDS]` at a point of the screen, `click TARGET [for SECONDS]` at the
// centre of a canvas object: the pointer goes down there, stays down for one frame (or
// that long), and comes up at the same point.
void click(Session& s, const std::vector<Token>& t) {
    static const char* usage = "click X Y [for SECONDS] or click TARGET [for SECONDS]";
    std::size_t end = t.size();
    double seconds = 0;
    // The size test keeps a short command from being read as timed. click TARGET for 2 has four
    // words and is cut to 2, click 100 200 for 2 has five and is cut to 3, so the count left tells
    // the two forms apart.
    if (end >= 4 && !t[end - 2].quoted && t[end - 2].text == "for") {
        seconds = readSeconds(t[end - 1], "the seconds to hold the click");
        end -= 2;
    }
    if (end < 2 || end > 3)
        throw ScenarioError(fmt::format("{}: write {}", end < 2 ? "too few words" : "too many words", usage));
    engine::Vector2 at;
    std::string shown;
    engine::GameObject* target = nullptr;
    std::string written;
    if (end == 3) {
        const double x = readNumber(t[1], "the x of the click");
        const double y = readNumber(t[2], "the y of the click");
        // The edges belong to the screen: 0 and the full width or height are accepted.
        if (x < 0 || x > kScreenSize.x || y < 0 || y > kScreenSize.y)
            throw ScenarioError(fmt::format("the click must be on the {} x {} screen, got {} {}", kScreenSize.x, kScreenSize.y,
                                            t[1].raw, t[2].raw));
        at = {static_cast<float>(x), static_cast<float>(y)};
        shown = fmt::format("{} {}", numberText(x), numberText(y));
    } else {
        TargetSpec spec = parseTarget(t[1], false, s.registry());
        Resolved r = s.lookup().resolve(spec);
        // Fills in the point as well as testing for a canvas, so at is ready for use once this has
        // succeeded.
        if (!engine::screenPointOf(*r.object, kScreenSize, at))
            throw LookupFailure(fmt::format("{} is not on a canvas", Lookup::describe(spec.written, r)));
        target = r.object;
        written = spec.written;
        shown = fmt::format("{} (at {} {})", written, numberText(at.x), numberText(at.y));
    }
    // Checked before the pointer goes down. While an ad is showing, the click fails and nothing of
    // it reaches the game, whether it was given as a point or a target.
    if (auto* net = s.engine().system<engine::ads::AdNetwork>(); net && net->showing())
        return s.fail(fmt::format("the click on {} to reach the game", shown),
                      fmt::format("a full-screen ad covers the screen ({})", net->showingName()));
    // The lookup may return an inactive object, which cannot take a click. Without this, the click
    // would go to whatever else lies at that point.
    if (target && !target->activeInHierarchy())
        return s.fail(fmt::format("{} to take the click", written),
                      target->activeSelf() ? "inactive (an ancestor is inactive)" : "inactive");
    engine::Pointer::Press p = s.player().pointerDown(at);
    // A click without for has zero seconds, and the lower bound of one lets the game run a frame
    // between down and up.
    s.frames(std::max<long long>(1, s.framesFor(seconds)));
    engine::Selectable* clicked = s.player().pointerUp(at);
    // The object that took the press counts before the one merely hit, since a press on a label
    // may be taken by the button around it.
    const engine::GameObject* took = p.taker ? p.taker : p.hit.object;
    // Ends the command before the target checks, so a click that brought the controls back is not
    // failed for missing its target. The scenario has to click again to use the target.
    if (p.revealed) {
        // Only brought back the touch controls a key or a pad had hidden.
        s.trace(fmt::format("click {}: the touch controls show again", shown));
        return;
    }
    s.trace(fmt::format("click {}: {}", shown,
                        clicked ? fmt::format("{} clicked", clicked->gameObject().path())
                        : took  ? fmt::format("{} took it", took->path())
                                : std::string("nothing there")));
    // A click at a bare point expects nothing in particular: the trace tells what took it, and
    // empty space is no failure.
    if (!target)
        return;
    // Counts an object as within itself, so that a direct hit passes as well.
    auto within = [](const engine::GameObject& inner, const engine::GameObject& outer) {
        return &inner == &outer || inner.transform().isChildOf(outer.transform());
    };
    // Either nesting is accepted. If the target is a button, its label may have been hit; if the
    // target is the label, the button around it may have taken the click. A sibling or an overlay
    // on top fits neither way and is a failure.
    if (!took || (!within(*took, *target) && !within(*target, *took)))
        return s.fail(fmt::format("the click on {} to reach it", shown),
                      took ? fmt::format("{} took it", took->path()) : std::string("nothing there takes the pointer"));
    // The click reached the right place but the widget there would not take it. The reason comes
    // from the widget that refused, which may be a parent or child of the target.
    if (auto* refused = p.refused ? p.taker->getComponent<engine::Selectable>() : nullptr)
        s.fail(fmt::format("{} to take the click", written), whyNotPressable(*refused));
}

// `record TARGET every SECONDS [to "FILE"]`: a CSV of the target's course; `record stop`
// ends every recording.
void record(Session& s, const std::vector<Token>& t) {
    static const char* usage = "record TARGET every SECONDS [to \"FILE\"] or record stop";
    // Tested before the word counts, since two words would otherwise be too few. The word must be
    // unquoted.
    if (t.size() == 2 && !t[1].quoted && t[1].text == "stop") {
        s.trace("record stop");
        return s.player().stopRecordings();
    }
    if (t.size() != 4 && t.size() != 6)
        throw ScenarioError(fmt::format("{}: write {}", t.size() < 4 ? "too few words" : "too many words", usage));
    if (t[2].quoted || t[2].text != "every")
        throw ScenarioError(fmt::format("unexpected {}: write {}", t[2].raw, usage));
    if (t.size() == 6 && (t[4].quoted || t[4].text != "to"))
        throw ScenarioError(fmt::format("unexpected {}: write {}", t[4].raw, usage));
    const double every = readSeconds(t[3], "the seconds between rows");
    // Rows are spaced in whole frames, so an interval that comes to less than one frame is refused
    // rather than recorded at some other rate.
    const long long everyFrames = s.framesFor(every);
    if (everyFrames < 1)
        throw ScenarioError(fmt::format("the seconds between rows must be at least one frame ({} s), got {}",
                                        numberText(s.frameSeconds()), t[3].raw));
    // Counts every record command that gets this far, those with a file name included, because the
    // number goes into the default names below.
    ++s.recordings;
    fs::path file;
    if (t.size() == 6) {
        if (t[5].text.empty())
            throw ScenarioError("record needs a file name after to");
        file = s.namedFile(t[5].text, s.writtenFilesDir(), "the record");
    } else {
        std::string stem = fs::path(s.file()).stem().string();
        if (stem.empty())
            stem = "record";
        // For a scenario file named lap.txt, the first recording goes to lap.csv and the second to
        // lap-2.csv, so that recordings without a given name do not overwrite each other.
        file = s.writtenFilesDir() / (s.recordings == 1 ? stem + ".csv" : fmt::format("{}-{}.csv", stem, s.recordings));
    }
    TargetSpec spec = parseTarget(t[1], false, s.registry());
    Resolved r = s.lookup().resolve(spec);
    std::string why;
    if (!s.player().record(spec.written, r, everyFrames, file, why))
        throw ScenarioError(fmt::format("cannot write the record {}: {}", inQuotes(file.string()), why));
}

}  // namespace

// The counts passed to arity include the command word itself, so press TARGET is exactly two
// words. The handlers index t after this check without testing its size again.
const ScenarioCommand kPressCommand{"press", "press", [](Session& s, const Words& t) {
                                        arity(t, 2, 2, "press TARGET");
                                        press(s, t[1], false);
                                    }};

const ScenarioCommand kTryCommand{"try", "try press", [](Session& s, const Words& t) {
                                      // The size is tested first, so that try on its own gets this
                                      // message and t[1] is not read past the end.
                                      if (t.size() < 2 || t[1].text != "press" || t[1].quoted)
                                          throw ScenarioError("try goes with press: write try press TARGET");
                                      arity(t, 3, 3, "try press TARGET");
                                      press(s, t[2], true);
                                  }};

const ScenarioCommand kSlideCommand{"slide", "slide", [](Session& s, const Words& t) {
                                        arity(t, 3, 3, "slide TARGET VALUE");
                                        slide(s, t[1], t[2]);
                                    }};

const ScenarioCommand kTypeCommand{"type", "type", [](Session& s, const Words& t) {
                                       arity(t, 3, 3, "type TARGET \"TEXT\"");
                                       type(s, t[1], t[2]);
                                   }};

const ScenarioCommand kCallCommand{"call", "call", [](Session& s, const Words& t) {
                                       // The range of two to three words lets call read t[1]
                                       // freely, while t[2] has to be guarded by a size test.
                                       arity(t, 2, 3, "call Type.method [ARG]");
                                       call(s, t);
                                   }};

const ScenarioCommand kEnterCommand{"enter", "enter", [](Session& s, const Words& t) {
                                        arity(t, 2, 2, "enter TARGET");
                                        // Enter and leave share one function, and the member
                                        // pointer picks the direction.
                                        enterOrLeave(s, t[1], &Player::enter);
                                    }};

const ScenarioCommand kLeaveCommand{"leave", "leave", [](Session& s, const Words& t) {
                                        arity(t, 2, 2, "leave TARGET");
                                        enterOrLeave(s, t[1], &Player::leave);
                                    }};

const ScenarioCommand kTouchCommand{"touch", "touch", [](Session& s, const Words& t) {
                                        arity(t, 2, 2, "touch TARGET");
                                        touch(s, t[1]);
                                    }};

// This command and the ones after it are bound directly to their functions, without arity, because
// their forms vary in length and each function checks its own words.
const ScenarioCommand kDriveCommand{"drive", "drive", drive};
const ScenarioCommand kRouteCommand{"route", "route stats", routeStats};
const ScenarioCommand kKeyCommand{"key", "key", key};
const ScenarioCommand kClickCommand{"click", "click", click};
const ScenarioCommand kPadCommand{"pad", "pad", pad};
const ScenarioCommand kRecordCommand{"record", "record", record};

}  // namespace app::headless
