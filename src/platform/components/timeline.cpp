/*
 * Plays a timeline that makes calls as its time passes them. Each update() scales the chosen
 * clock's delta and hands it to advance(), which moves the time, lets fire() make the calls in the
 * span just covered, and then loops, stops or holds at the end. Those calls may play, pause, stop
 * or seek this same director. Each such change raises generation_, and the firing code gives up
 * when it finds a different number.
 */
#include "platform/components/timeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/engine.h"

namespace engine {

namespace {
// A looping timeline much shorter than a frame goes round at most this often per frame.
constexpr int kMaxLoopsPerFrame = 64;
}  // namespace

void PlayableDirector::play() {
    if (state_ == PlayState::Playing)
        return;
    // A fresh start makes the first span include its own beginning, so a signal at 0 fires.
    // Resuming from a pause doesn't set this, and a signal already passed is not repeated.
    if (state_ == PlayState::Stopped)
        fresh_ = true;
    state_ = PlayState::Playing;
    ++generation_;
}

void PlayableDirector::pause() {
    if (state_ != PlayState::Playing)
        return;
    state_ = PlayState::Paused;
    ++generation_;
}

void PlayableDirector::stop() {
    if (state_ == PlayState::Stopped)
        return;
    state_ = PlayState::Stopped;
    time_ = 0;
    speed_ = 1;  // a new graph is built on the next play
    fresh_ = false;
    ++generation_;
    // Comes last, with state and time already reset, so a listener may call play() and begin again
    // from 0.
    onStopped.invoke();
}

void PlayableDirector::setTime(double t) {
    if (!std::isfinite(t)) {
        Engine::current().log().warning("PlayableDirector on " + gameObject().path() + ": time must be a finite number");
        return;
    }
    // A negative time becomes 0. Clearing fresh_ leaves the landing point out of the next span:
    // after setTime(2) during play, a signal at exactly 2 does not fire.
    time_ = std::max(0.0, t);
    fresh_ = false;
    ++generation_;
}

void PlayableDirector::onEnable() {
    if (playOnAwake)
        play();
}

void PlayableDirector::update() {
    if (state_ != PlayState::Playing)
        return;
    const Time& clock = Engine::current().time();
    switch (timeUpdateMode) {
        case DirectorUpdateMode::GameTime:
            advance(clock.deltaTime * speed_);
            break;
        case DirectorUpdateMode::UnscaledGameTime:
            advance(clock.unscaledDeltaTime * speed_);
            break;
        case DirectorUpdateMode::Manual:
            break;
    }
}

bool PlayableDirector::fire(double from, double to, bool inclusive) {
    std::vector<std::pair<double, std::size_t>> due;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        double t = signals[i].time;
        // The span leaves out its start and includes its end, so a signal at 1 fires in the span 0
        // to 1 and not again in 1 to 2.
        if ((inclusive ? t >= from : t > from) && t <= to)
            due.emplace_back(t, i);
    }
    if (due.empty())
        return true;
    // Stable, so signals with equal times fire in the order they are listed.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EventList> calls;  // a call may edit `signals`
    calls.reserve(due.size());
    for (const auto& d : due) calls.push_back(signals[d.second].calls);
    // Once a call changes the playback, the remaining calls belong to a span that no longer holds
    // and are dropped.
    const std::uint64_t gen = generation_;
    for (const auto& c : calls) {
        c.invoke();
        if (generation_ != gen)
            return false;
    }
    return true;
}

void PlayableDirector::advance(double dt) {
    if (dt < 0)
        dt = 0;  // the game never plays a timeline backwards
    const double end = std::max(0.0, static_cast<double>(duration));
    // When the rounds run out, the time left over is discarded, not carried into the next frame.
    for (int round = 0; round < kMaxLoopsPerFrame; ++round) {
        const double from = time_;
        const bool inclusive = fresh_;
        fresh_ = false;
        const double to = std::min(from + dt, end);
        time_ = to;
        const std::uint64_t gen = generation_;
        if (!fire(from, to, inclusive))
            return;
        if (from + dt < end)
            return;
        // Reached the end.
        if (extrapolation == DirectorWrapMode::Loop && end > 0) {
            // Only the unused time goes into the next lap. With duration 2, time 1.5 and dt 1,
            // signals up to 2 fire, then 0.5 remains and the next round covers 0 to 0.5, including
            // a signal at 0.
            dt -= end - from;
            time_ = 0;
            fresh_ = true;
            if (dt <= 0)
                return;
            continue;
        }
        if (generation_ == gen)
            finish();
        return;
    }
}

// Under Hold, later updates cover an empty span from the end to the end, so the last signals don't
// fire again.
void PlayableDirector::finish() {
    if (extrapolation == DirectorWrapMode::None)
        stop();
    // Hold: stays at the end, still playing, until stopped.
}

void PlayableDirector::describe(TypeBuilder<PlayableDirector>& t) {
    t.field("duration", &PlayableDirector::duration).field("playOnAwake", &PlayableDirector::playOnAwake);
    t.field("timeUpdateMode", &PlayableDirector::timeUpdateMode).field("extrapolation", &PlayableDirector::extrapolation);
    t.field("signals", &PlayableDirector::signals).field("onStopped", &PlayableDirector::onStopped);
    t.method("play", &PlayableDirector::play).method("pause", &PlayableDirector::pause).method("stop", &PlayableDirector::stop);
    t.method("setSpeed", &PlayableDirector::setSpeed);
}

}  // namespace engine
