#pragma once

#include <span>
#include <string_view>

#include "platform/core/engine.h"

// The window's keyboard: which physical key is which engine key, and what the game's keys
// do. The bindings are a table so that later work can bind a key to one of the game's
// bound calls by name ("GameManager.playHorn1") without touching the front end's code.
namespace app::desktop {

// The engine key for an SDL scancode; Key::None for keys the game doesn't know.
engine::Key keyFromScancode(int scancode);

// What a key does in play.
enum class KeyAction {
    Throttle,
    Brake,
    SteerLeft,
    SteerRight,
    Handbrake,
    Horn,
    Lights,
    IndicatorLeft,
    IndicatorRight,
    NextCamera,
    Pause,
    NextSelectable,  // Tab; with Left Shift the previous one
    Submit,
    Help,
};

struct KeyBinding {
    engine::Key key;
    KeyAction action;
    std::string_view keyLabel;  // as the help overlay shows it
    std::string_view help;
    // Tried first when the key goes down: "Type.method" on the first live component of
    // that registered type, a method without argument. When the type isn't registered or
    // no such component is in the scene, the front end's own action runs instead.
    std::string_view boundCall = {};
};

std::span<const KeyBinding> keyBindings();

// Whether any key bound to `action` is held.
bool held(const engine::Input& input, KeyAction action);
// Whether a key bound to `action` went down this frame.
bool wentDown(const engine::Input& input, KeyAction action);

struct DriveKeys {
    float throttle = 0, brake = 0, steer = 0, handbrake = 0;
    bool any() const { return throttle != 0 || brake != 0 || steer != 0 || handbrake != 0; }
};
DriveKeys driveKeys(const engine::Input& input);

// Runs "Type.method" (no argument) on the first live component of that type, under the
// engine's fault guard. False when there is no such type, method or component.
bool callBound(engine::Engine& engine, std::string_view typeDotMethod);

}  // namespace app::desktop
