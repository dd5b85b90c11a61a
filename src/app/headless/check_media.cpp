// The checks of sound and animation: audio sources and animators.
#include <algorithm>

#include <fmt/format.h>

#include "platform/components/animator.h"
#include "platform/components/audio.h"

#include "app/headless/check_table.h"

namespace app::headless {

namespace {

// Serves both checks, which differ only in the state they want. A target that names an audio
// source is judged by that source alone; any other target is judged by all the sources found on
// its object.
void playingState(const Check& c, CheckContext& g, Outcome& o, bool want) {
    Resolved r = g.lookup.resolve(c.target);
    bool playing = false;
    // The cast gives null both when no component was named and when it is of another type, so
    // either way the object's sources are looked at.
    if (auto* a = dynamic_cast<engine::AudioSource*>(r.component)) {
        playing = a->isPlaying();
    } else {
        auto sources = r.object->getComponents<engine::AudioSource>();
        // An object without any source is an error, not a silent one. Otherwise not-playing would
        // hold for a target that could never make a sound.
        if (sources.empty())
            throw wrongKind(c, r, "AudioSource");
        // One playing source is enough. With two sources and one of them playing, playing holds
        // and not-playing fails, so not-playing asks for all of them to be silent.
        playing = std::any_of(sources.begin(), sources.end(), [](auto* s) { return s->isPlaying(); });
    }
    o.got = playing ? "playing" : "not playing";
    o.holds = playing == want;
}

void targetOnly(CheckReader& r, Check& c) {
    c.target = r.target();
}

}  // namespace

const CheckKind kPlayingCheck{
    "playing",
    "playing TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} playing", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) { playingState(c, g, o, true); },
};

const CheckKind kNotPlayingCheck{
    "not-playing",
    "not-playing TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} not playing", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) { playingState(c, g, o, false); },
};

const CheckKind kAnimatorCheck{
    "animator",
    "animator TARGET state NAME or animator TARGET param NAME VALUE",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        const Token& part = r.next();
        // A quoted word is blanked so that it matches neither keyword and ends in the error below,
        // which shows it as written.
        c.part = part.quoted ? std::string() : part.text;
        if (c.part == "state") {
            c.text = r.next().text;
        } else if (c.part == "param") {
            c.key = r.next().text;
            // Only an unquoted true or false that is the last word is taken as a bool; the rest
            // goes to the comparison. Asking for exactly one word left also keeps the look at
            // r.tokens[r.at] inside the reader's range.
            if (r.left() == 1 && !r.tokens[r.at].quoted && (r.tokens[r.at].text == "true" || r.tokens[r.at].text == "false")) {
                c.text = r.next().text;
            } else {
                c.compare = comparison(r, "the parameter's value (true, false or a number)");
                c.numeric = true;
            }
        } else {
            throw ScenarioError(fmt::format("expect animator TARGET takes state or param, got {}", part.raw));
        }
    },
    [](const Check& c) {
        if (c.part == "state")
            return fmt::format("animator state {} on {}", inQuotes(c.text), c.target.written);
        return fmt::format("animator param {} {} on {}", inQuotes(c.key), c.numeric ? c.compare.text() : c.text,
                           c.target.written);
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        auto* animator = Lookup::componentOf<engine::Animator>(r);
        if (!animator)
            throw wrongKind(c, r, "Animator");
        std::string where = Lookup::describe(c.target.written, r);
        if (c.part == "state") {
            // A state the animator does not have is reported as an error with the list of its
            // states. A plain failed check would hide a misspelled name behind a state that is
            // never reached.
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
            return;
        }
        using PK = engine::Animator::ParameterKind;
        PK kind = animator->parameterKind(c.key);
        // Raises LookupFailure, where an unknown state raises ScenarioError; keep the two apart,
        // as code that catches them may treat them differently.
        if (kind == PK::None)
            throw LookupFailure(fmt::format("the Animator of {} has no parameter {}", where, inQuotes(c.key)));
        // A trigger is checked like a bool: true while it is set, false otherwise.
        const bool isBool = kind == PK::Bool || kind == PK::Trigger;
        // Equal flags mean a mismatch. A bool parameter checked against 1 gives true and true, a
        // float parameter checked against true gives false and false, and both are refused with a
        // hint on what to write.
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
            // The text can only be true or false here, since the reader takes no other word
            // without setting c.numeric.
            o.holds = o.got == c.text;
        } else {
            double v = kind == PK::Float ? animator->getFloat(c.key) : animator->getInteger(c.key);
            o.got = num(v);
            o.holds = c.compare.holds(v);
        }
    },
};

const CheckKind kSoundCheck{
    "sound",
    "sound TARGET clip NAME, volume X, pitch X or starts N",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        const Token& part = r.next();
        c.part = part.quoted ? std::string() : part.text;
        if (c.part == "clip") {
            c.text = nameWord(r);
        } else if (c.part == "volume" || c.part == "pitch" || c.part == "starts") {
            // Starts are a count, so they pass the same flag as the counts of errors and contacts;
            // volume and pitch do not.
            c.compare = comparison(r, c.part == "starts" ? "the number of starts" : "the value", c.part == "starts");
            c.numeric = true;
        } else {
            throw ScenarioError(fmt::format("expect sound TARGET takes clip, volume, pitch or starts, got {}", part.raw));
        }
    },
    [](const Check& c) {
        if (c.part == "clip")
            return fmt::format("sound clip {} on {}", nameOrNone(c.text), c.target.written);
        return fmt::format("sound {} {} on {}", c.part, c.compare.text(), c.target.written);
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        // Takes a single source, unlike the playing check, which looks at all those of an object.
        auto* source = Lookup::componentOf<engine::AudioSource>(r);
        if (!source)
            throw wrongKind(c, r, "AudioSource");
        if (c.part == "clip") {
            // A source without a clip gets an empty name, so the null pointer is not read.
            std::string name = source->clip ? source->clip->name : std::string();
            // Whether it plays is shown as a help only; the verdict rests on the clip's name.
            o.got = fmt::format("{} ({})", nameOrNone(name), source->isPlaying() ? "playing" : "not playing");
            o.holds = name == c.text;
            return;
        }
        // Whatever is neither volume nor pitch is read as starts. This relies on the reader having
        // refused other words, so a new part needs a branch here too.
        double v = c.part == "volume"  ? source->volume
                   : c.part == "pitch" ? source->pitch
                                       : static_cast<double>(source->starts());
        o.got = num(v);
        o.holds = c.compare.holds(v);
    },
};

}  // namespace app::headless
