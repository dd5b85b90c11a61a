#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

// The monkey: random presses, slides, typing, keys, clicks, a pad and pedals thrown at the
// shipped game, in-process, for a fixed number of frames per seed, with the game's
// invariants checked after every step:
//
//   - no error is logged, but for the few lines a bad input must log (kAllowedErrors);
//   - the coin balance changes only with a reason the game gives in the same moment (a
//     reward, a purchase, a toll, a refill, a rewarded ad), in that reason's direction;
//   - the saved store, written out, reads back whole and the same;
//   - the player is never left on a screen with no way on: no pressable element, no
//     Escape that the game answers, no ad to close, for longer than a loading screen takes.
//
// Every random choice comes from the seed, so a run is the same every time: a failure
// prints its seed and frames, and BUSLINE_MONKEY_SEED / BUSLINE_MONKEY_FRAMES replay it.
namespace monkey {

// Where a run starts: the store keys the menus would write, then the scene to load, in the
// scenario language's words (store, load, frames, press, call, set), one line each.
struct Start {
    std::string name;
    std::string recipe;
};

// Every scene of the game: the boot and menu scenes, the driving scenes of each mode, the
// parking and hand-off scenes, and the level's panels (pause, settings, end).
const std::vector<Start>& starts();
const Start* findStart(std::string_view name);

struct Options {
    std::uint64_t seed = 1;
    long long frames = 600;
    // Called after each step with the step's number, before the step's checks (a test's
    // way to break an invariant on purpose).
    std::function<void(engine::Engine&, long long step)> meddle;
    // Every action, scene load and log line as it happens (BUSLINE_MONKEY_TRACE=1), or null.
    std::ostream* trace = nullptr;
};

struct Outcome {
    std::vector<std::string> faults;               // each with the frame, the scene and the last actions
    long long frames = 0;                          // frames run after the start's recipe
    long long steps = 0;                           // actions taken
    std::map<std::string, long long> perScene;     // frames run in each scene, by scene name
    std::map<std::string, long long> perAction;    // actions taken, by kind
    std::map<std::string, long long> coinReasons;  // coin changes checked, by the reasons seen with them
};

// Runs the monkey from `start` in a fresh game on a fresh data directory (removed after).
// A fault ends the run. A recipe that does not run is a fault too.
Outcome run(const Start& start, const Options& options);

// Error lines that bad input must log, as parts of the line; any other error is a fault.
extern const std::vector<std::string_view> kAllowedErrors;

}  // namespace monkey
