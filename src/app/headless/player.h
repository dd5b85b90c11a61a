#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/gamepad.h"
#include "platform/controls/keyboard.h"
#include "platform/core/engine.h"
#include "platform/ui/pointer.h"

#include "app/headless/autopilot.h"
#include "app/headless/targets.h"

namespace engine {
class Collider;
struct ContactEvent;
}  // namespace engine

// What the scenario's player does with the bus: put it into trigger volumes and take it out
// again, bump it into things, and drive it; press keys and click the screen as the window
// hands them to the game; and record a body's course.
namespace app::headless {

// The screen the scenario's pointer clicks on, in pixels: the window's default size.
inline constexpr engine::Vector2 kScreenSize{1280, 720};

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

    // A key goes down or up, through the game's key table and keyboard controls, as the
    // window hands it over between frames.
    void keyDown(engine::Key key);
    void keyUp(engine::Key key);
    bool keyHeld(engine::Key key) const { return engine_.input().getKey(key); }
    // The front end's own pause holds (Escape, when the game binds no pause of its own).
    bool frontEndPaused() const { return keys_.paused(); }
    // What a game pad shows from the next frame on, as the window reads its pads.
    void setPad(const engine::PadState& state) { padState_ = state; }

    // The pointer at a point of the screen (kScreenSize pixels, upper left origin).
    engine::Pointer::Press pointerDown(engine::Vector2 at);
    engine::Selectable* pointerUp(engine::Vector2 at);

    // Writes a row of `target`'s course every `everyFrames` frames to `file` (a CSV of
    // time, position, heading and speed), from now until stopRecordings, the player's end
    // or the target's. False (with `error`) when the file cannot be written.
    bool record(const std::string& written, const Resolved& target, long long everyFrames, const std::filesystem::path& file,
                std::string& error);
    void stopRecordings();

    // The autopilot of `drive route`.
    Autopilot& autopilot() { return autopilot_; }

    // The bus's knocks since the scene came in: collisions with still solid things (no
    // body, not a trigger) that are still there after the knock. What the level takes away
    // when the bus touches it (a fuel pump) is not a knock.
    int contacts() const { return contactLoads_ == engine_.sceneLoads() ? contacts_ : 0; }
    std::string lastContact() const { return contactLoads_ == engine_.sceneLoads() ? lastContact_ : std::string(); }

    // Around every frame the scenario runs: before it, the held driving keys onto the bus;
    // after it, the recordings' rows.
    void beforeFrame();
    void afterFrame();
    // Why a recording could not write its row (it is closed then); empty while all is well.
    const std::string& recordingFailure() const { return failure_; }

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
    void countContact(const engine::ContactEvent& e);
    int contacts_ = 0;
    std::uint64_t contactLoads_ = 0;
    std::string lastContact_;
    engine::KeyboardControls keys_;
    engine::PadControls pad_{keys_};
    engine::PadState padState_;
    engine::Pointer pointer_;

    struct Recording {
        std::string written;
        engine::Ref<engine::GameObject> target;
        long long everyFrames = 1;
        long long framesToNext = 0;
        std::filesystem::path file;
        std::ofstream out;
        engine::Vector3 last;
        double lastTime = 0;
        bool started = false;
    };
    void writeRow(Recording& r);
    std::vector<std::unique_ptr<Recording>> recordings_;
    std::string failure_;
    Autopilot autopilot_;
};

}  // namespace app::headless
