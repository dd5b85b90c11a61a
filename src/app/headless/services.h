#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

#include "app/headless/lexer.h"

// The scenario commands for the game's simulated services: the ad network, the device and
// the analytics services (set-up), and the player's own doings with them (closing an ad,
// leaving the app and coming back).
namespace app::headless {

// One set-up command: `ads fill|latency|consent|init|reward|auto-close|fail-open …`,
// `device memory MB` or `analytics firebase …`. Set-up belongs to the scenario, not to one
// launch of the game: the runner applies it to the running game (booted or not) and again
// to every game it launches after a `restart` or `crash`, in the order written.
struct ServiceSetup {
    std::string shown;  // the command as the trace shows it
    // Throws ScenarioError when the game lacks the service.
    std::function<void(engine::Engine&)> apply;
};

// Reads a set-up command; every word is checked here, so a setup that reads well applies
// to any game that has the service. Throws ScenarioError on bad words.
ServiceSetup parseServiceSetup(const std::vector<Token>& tokens);

// `ad close`: the full-screen ad on screen closes at the next service step. False when none
// is on screen. Throws ScenarioError when the game has no ad network.
bool closeShowingAd(engine::Engine& engine);

// `app background` / `app foreground`: the app-state notice, delivered at the next service
// step. Throws ScenarioError when the game has no ad network (which carries the notices).
void sendAppState(engine::Engine& engine, bool foreground);

}  // namespace app::headless
