#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };
// What happens at the end: hold the last moment, stop (and go back to 0), or go round.
enum class DirectorWrapMode { Hold, None, Loop };
enum class PlayState { Playing, Paused, Stopped };

inline std::span<const std::string_view> enumNames(DirectorUpdateMode) {
    static constexpr std::array<std::string_view, 3> names{"GameTime", "UnscaledGameTime", "Manual"};
    return names;
}
inline std::span<const std::string_view> enumNames(DirectorWrapMode) {
    static constexpr std::array<std::string_view, 3> names{"Hold", "None", "Loop"};
    return names;
}

// Calls made once when the timeline's playback passes `time`.
struct TimelineSignal {
    float time = 0;
    EventList calls;

    static void describeRecord(RecordBuilder<TimelineSignal>& r) {
        r.field("time", &TimelineSignal::time).field("calls", &TimelineSignal::calls);
    }
};

// Plays a timeline (a cutscene, the intro drive): a clock from 0 to `duration` that
// fires its signals as it passes them.
class PlayableDirector : public Behaviour {
public:
    float duration = 0;  // seconds
    bool playOnAwake = true;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    DirectorWrapMode extrapolation = DirectorWrapMode::Hold;
    std::vector<TimelineSignal> signals;
    EventList onStopped;

    // Resumes from a pause; from the current time when stopped; nothing when playing.
    void play();
    void pause();
    // Back to time 0 at speed 1; fires onStopped unless already stopped.
    void stop();
    PlayState state() const { return state_; }
    bool isPlaying() const { return state_ == PlayState::Playing; }

    double time() const { return time_; }
    // A jump: the signals between the old and the new time don't fire.
    void setTime(double t);

    // The speed of the timeline's root; scripts reach it through the playable graph.
    double rootSpeed() const { return speed_; }
    void setRootSpeed(double s) { speed_ = s; }
    void setSpeed(float s) { speed_ = s; }

    void onEnable() override;
    void update() override;

    static void describe(TypeBuilder<PlayableDirector>& t);

private:
    void advance(double dt);
    // Fires the signals in the window (from, to] ([from, to] when `inclusive`), in time
    // order; false if a call changed the director's playback on the way.
    bool fire(double from, double to, bool inclusive);
    void finish();

    PlayState state_ = PlayState::Stopped;
    double time_ = 0;
    double speed_ = 1;
    bool fresh_ = false;            // the current time's own signals are still due
    std::uint64_t generation_ = 0;  // bumped whenever playback is moved from outside
};

}  // namespace engine
