#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

#include "app/headless/targets.h"

namespace engine {
class Collider;
struct ContactEvent;
}  // namespace engine

// What the scenario's player does with the bus: put it into trigger volumes and take it out
// again, bump it into things, and drive it.
namespace app::headless {

struct DriveInputs {
    float throttle = 0;
    float brake = 0;
    float steer = 0;
    float handbrake = 0;
};

struct PlayerOutcome {
    bool ok = true;
    std::string expected, got;  // when not ok: the failed command, as a failed check shows it
};

class Player {
public:
    // `frame` runs one frame of the game; `trace` prints a trace line (when tracing).
    Player(engine::Engine& engine, double framesPerSecond, std::function<void()> frame,
           std::function<void(const std::string&)> trace);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Moves the bus (the object active in the hierarchy tagged "Player") so that its
    // collider's centre sits at the centre of the target's trigger, then runs frames until
    // the physics reports the entry, for at most a second.
    PlayerOutcome enter(const std::string& written, const Resolved& target);
    // Moves the bus back to where it was before the matching enter and runs frames until
    // the physics reports the exit, for at most a second.
    PlayerOutcome leave(const std::string& written, const Resolved& target);
    // Reports a collision between the bus and the target to both, moving nothing.
    void touch(const std::string& written, const Resolved& target);
    // Holds the inputs on the bus's vehicle controller for `seconds`, then lets go.
    PlayerOutcome drive(const DriveInputs& inputs, double seconds);

private:
    struct Entry {
        engine::Ref<engine::GameObject> target;
        engine::Ref<engine::GameObject> bus;
        engine::Vector3 position;
    };

    engine::GameObject& bus() const;
    engine::Collider& busCollider(engine::GameObject& bus) const;
    engine::Collider& triggerOf(const std::string& written, const Resolved& target) const;
    bool isBusSide(const engine::Collider& c, const engine::GameObject& bus) const;
    // Runs frames until an event of `kind` between the bus and `trigger` has been seen.
    bool waitFor(int kind, engine::GameObject& bus, engine::Collider& trigger);

    engine::Engine& engine_;
    double framesPerSecond_;
    std::function<void()> frame_;
    std::function<void(const std::string&)> trace_;
    std::function<void(const engine::ContactEvent&)> previous_;
    std::function<bool(const engine::ContactEvent&)> watch_;
    bool seen_ = false;
    std::vector<Entry> entries_;
};

}  // namespace app::headless
