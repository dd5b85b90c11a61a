#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

// Calls made when a state's playback passes `time` (seconds into the state).
struct AnimatorEvent {
    float time = 0;
    EventList calls;

    static void describeRecord(RecordBuilder<AnimatorEvent>& r) {
        r.field("time", &AnimatorEvent::time).field("calls", &AnimatorEvent::calls);
    }
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    std::vector<AnimatorEvent> events;

    static void describeRecord(RecordBuilder<AnimatorState>& r) {
        r.field("name", &AnimatorState::name).field("length", &AnimatorState::length);
        r.field("loop", &AnimatorState::loop).field("events", &AnimatorState::events);
    }
};

// A state machine reduced to what the game needs: named states with a length, played
// on demand, with timed events, and parameters scripts set and read back. There are no
// transitions: scripts and timelines switch states with play().
class Animator : public Behaviour {
public:
    std::vector<AnimatorState> states;
    std::string defaultState;  // played on first enable; empty = the first state
    float speed = 1;
    std::vector<std::string> bools;  // declared bool parameters, false by default

    // From the start. An unknown state logs one warning and changes nothing.
    void play(const std::string& state);
    // Back to the default state at time 0, parameters to their defaults.
    void rebind();

    void setBool(const std::string& name, bool value);
    // Unknown names read as false (with one warning per name).
    bool getBool(const std::string& name) const;
    void setBoolTrue(const std::string& name) { setBool(name, true); }
    void setBoolFalse(const std::string& name) { setBool(name, false); }
    void setTrigger(const std::string& name) { triggers_.insert(name); }
    void resetTrigger(const std::string& name) { triggers_.erase(name); }
    bool isTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    void setFloat(const std::string& name, float value) { floats_[name] = value; }
    float getFloat(const std::string& name) const;
    void setInteger(const std::string& name, int value) { ints_[name] = value; }
    int getInteger(const std::string& name) const;

    // What a parameter of that name is right now: a declared or set bool, a float or an
    // integer some script set, or a trigger that is set; None for a name it does not hold.
    enum class ParameterKind { None, Bool, Float, Integer, Trigger };
    ParameterKind parameterKind(const std::string& name) const;

    // Empty while no state plays.
    const std::string& currentState() const { return current_; }
    bool isPlaying(const std::string& state) const { return !current_.empty() && current_ == state; }
    // Seconds into the current state (for a loop, within the current pass).
    float stateTime() const;
    // Progress through the current state: 0..1 once, then holding 1 for a state that
    // doesn't loop; a looping state keeps counting (2.5 = half way through its third pass).
    float normalizedTime() const;

    void onEnable() override;
    void update() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    const AnimatorState* findState(const std::string& name) const;
    void enter(const AnimatorState& s);
    void enterDefault();
    void resetParameters();
    void advance(double dt);

    std::string current_;
    double elapsed_ = 0;            // seconds since the state was entered
    bool fresh_ = true;             // nothing fired yet in this state (events at 0 are due)
    std::uint64_t generation_ = 0;  // bumped on every state change
    bool initialised_ = false;
    bool paramsReady_ = false;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::set<std::string, std::less<>> triggers_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
