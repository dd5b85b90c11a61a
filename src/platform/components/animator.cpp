/*
 * Runs named states on a clock and calls their timed events. enter() is where a state begins:
 * play(), rebind() and the first enable reach it, and it resets the clock and bumps generation_.
 * update() feeds scaled frame time to advance(), which moves the clock, collects the events
 * passed, and only then calls them. The calls may switch state or edit `states`, so advance()
 * works from copies and watches generation_. Parameters are plain storage here and don't affect
 * playback.
 */
#include "platform/components/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace engine {

namespace {
// A frame can cross many passes of a very short looping state; past this many events
// in one frame the rest of that frame's events are dropped.
constexpr std::size_t kMaxEventsPerFrame = 1024;
}  // namespace

const AnimatorState* Animator::findState(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// generation_ changes even when the same state is entered again, which a comparison of names would
// miss.
void Animator::enter(const AnimatorState& s) {
    current_ = s.name;
    elapsed_ = 0;
    fresh_ = true;
    ++generation_;
    initialised_ = true;
}

void Animator::enterDefault() {
    const AnimatorState* s = defaultState.empty() ? (states.empty() ? nullptr : &states.front()) : findState(defaultState);
    if (!s && !defaultState.empty())
        Engine::current().log().warning(
            fmt::format("Animator on {}: default state \"{}\" does not exist", gameObject().path(), defaultState));
    if (s) {
        enter(*s);
    } else {
        current_.clear();
        elapsed_ = 0;
        ++generation_;
    }
    initialised_ = true;
}

void Animator::resetParameters() {
    bools_.clear();
    for (const auto& b : bools) bools_[b] = false;
    floats_.clear();
    ints_.clear();
    triggers_.clear();
    paramsReady_ = true;
}

void Animator::play(const std::string& state) {
    const AnimatorState* s = findState(state);
    if (!s) {
        Engine::current().log().warning(fmt::format("Animator on {}: no state \"{}\" to play", gameObject().path(), state));
        return;
    }
    enter(*s);
}

void Animator::rebind() {
    resetParameters();
    enterDefault();
}

void Animator::setBool(const std::string& name, bool value) {
    // The first reset must come before the store, or the one in onEnable() would wipe a value set
    // earlier.
    if (!paramsReady_)
        resetParameters();
    bools_[name] = value;
}

bool Animator::getBool(const std::string& name) const {
    if (auto it = bools_.find(name); it != bools_.end())
        return it->second;
    if (std::find(bools.begin(), bools.end(), name) != bools.end())
        return false;
    // insert() reports true only the first time, which limits the log to one line per name.
    if (warned_.insert(name).second)
        Engine::current().log().warning(fmt::format("Animator on {}: no parameter \"{}\"", gameObject().path(), name));
    return false;
}

float Animator::getFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::getInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

Animator::ParameterKind Animator::parameterKind(const std::string& name) const {
    if (bools_.count(name) || std::find(bools.begin(), bools.end(), name) != bools.end())
        return ParameterKind::Bool;
    if (floats_.count(name))
        return ParameterKind::Float;
    if (ints_.count(name))
        return ParameterKind::Integer;
    if (triggers_.count(name))
        return ParameterKind::Trigger;
    return ParameterKind::None;
}

float Animator::stateTime() const {
    const AnimatorState* s = findState(current_);
    if (!s)
        return 0;
    double len = s->length;
    if (len <= 0)
        return 0;
    if (s->loop)
        return static_cast<float>(std::fmod(elapsed_, len));
    return static_cast<float>(std::min(elapsed_, len));
}

float Animator::normalizedTime() const {
    const AnimatorState* s = findState(current_);
    if (!s)
        return 0;
    if (s->length <= 0)
        return 1;
    // elapsed_ is not wrapped for loops, so 5 s into a 2 s state gives 2.5.
    double n = elapsed_ / s->length;
    return static_cast<float>(s->loop ? n : std::min(n, 1.0));
}

void Animator::onEnable() {
    if (!paramsReady_)
        resetParameters();
    // Already true if play() entered a state before the first enable, which keeps that state; a
    // later enable also resumes where playback stood.
    if (!initialised_)
        enterDefault();
}

void Animator::update() {
    // A negative speed gives a negative step, which advance() ignores, so playback holds still
    // instead of reversing.
    advance(Engine::current().time().deltaTime * static_cast<double>(speed));
}

void Animator::advance(double dt) {
    const AnimatorState* s = findState(current_);
    // A zero step still goes on when the state is fresh, so events at 0 fire on entry even while
    // game time stands still.
    if (!s || dt < 0 || (dt == 0 && !fresh_))
        return;
    const double len = s->length;
    const double from = elapsed_;
    const bool inclusive = fresh_;
    double to = from + dt;
    if (!s->loop && len >= 0)
        to = std::min(to, std::max(len, 0.0));
    // Stored before any event is called, so a play() made by one keeps its own reset. max() stops
    // the clock from going back if the length was cut below it.
    elapsed_ = std::max(to, from);
    fresh_ = false;

    // Every (moment, event) due in (from, to], or [from, to] on entering the state.
    std::vector<std::pair<double, std::size_t>> due;
    auto inWindow = [&](double at) { return (inclusive ? at >= from : at > from) && at <= to; };
    for (std::size_t i = 0; i < s->events.size(); ++i) {
        double t = s->events[i].time;
        if (!s->loop || len <= 0) {
            // Once the clock has reached the end, from equals to and the window is empty, so an
            // event at the end fires once.
            if (t <= std::max(len, 0.0) && inWindow(t))
                due.emplace_back(t, i);
            continue;
        }
        if (t < 0 || t > len)
            continue;
        // First pass whose copy of the event can be in the window.
        // Counting passes rather than adding up times keeps a state far shorter than a
        // frame from stalling on rounding.
        double k = std::max(0.0, std::floor((from - t) / len));
        // With len 1, an event at 0.2 and a frame from 0.9 to 2.3, k starts at 0: 0.2 is too
        // early, 1.2 and 2.2 are kept, 3.2 ends the loop.
        for (std::size_t n = 0; n < kMaxEventsPerFrame && due.size() < kMaxEventsPerFrame; ++n, ++k) {
            double at = k * len + t;
            if (at > to)
                break;
            if (inWindow(at))
                due.emplace_back(at, i);
        }
    }
    // Gathering went event by event, so the passes of a loop are out of order; equal times keep
    // their order in the list.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::uint64_t gen = generation_;
    std::vector<EventList> calls;
    calls.reserve(due.size());
    for (const auto& d : due) calls.push_back(s->events[d.second].calls);  // the calls may edit `states`
    for (const auto& c : calls) {
        c.invoke();
        if (generation_ != gen)
            return;  // an event switched state: the rest belongs to the old one
    }
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states).field("defaultState", &Animator::defaultState);
    t.field("speed", &Animator::speed).field("bools", &Animator::bools);
    t.method("play", &Animator::play).method("rebind", &Animator::rebind);
    t.method("setBoolTrue", &Animator::setBoolTrue).method("setBoolFalse", &Animator::setBoolFalse);
    t.method("setTrigger", &Animator::setTrigger).method("resetTrigger", &Animator::resetTrigger);
}

}  // namespace engine
