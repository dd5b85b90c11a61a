#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace engine {

class InputField;

// The keyboard as every front end hands it to the game: a key goes down in the engine's
// Input, then KeyboardControls does what the bindings say (a bound call, the driving
// keys, menu navigation); the window feeds it from its key events, the scenario runner
// from its `key` commands, so both play through the same code.

// A key's name as people write it: "W", "7", "F1", "Up", "Left Shift", "Enter", "Esc",
// or the engine's own name ("UpArrow", "LeftShift", "Alpha7"). Case and blanks do not
// matter. Key::None when it names no key.
Key keyFromLabel(std::string_view label);
// How keyFromLabel's names are listed in messages.
std::string_view keyLabelsHint();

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
    NextSelectable,
    PreviousSelectable,
    Submit,
    Help,
};

struct KeyBinding {
    Key key;
    KeyAction action;
    std::string_view keyLabel;  // as a help screen shows it; empty for a second key of a listed action
    std::string_view help;
    // Tried first when the key goes down: "Type.method" on the first live component of
    // that registered type, a method without argument. When the type isn't registered or
    // no such component is in the scene, the controls' own action runs instead.
    std::string_view boundCall = {};
    // A key held with this one (a Shift key); a binding with a modifier comes before the
    // same key's bindings without one.
    Key modifier = Key::None;
    // A registered type whose live component reads this key itself every frame: while
    // one is in the scene the controls leave the key to it, so the action is not done twice.
    std::string_view readBy = {};
};

// Whether any key bound to `action` is held.
bool held(std::span<const KeyBinding> bindings, const Input& input, KeyAction action);
// Whether a key bound to `action` went down this frame.
bool wentDown(std::span<const KeyBinding> bindings, const Input& input, KeyAction action);

struct DriveKeys {
    float throttle = 0, brake = 0, steer = 0, handbrake = 0;
    bool any() const { return throttle != 0 || brake != 0 || steer != 0 || handbrake != 0; }
};
DriveKeys driveKeys(std::span<const KeyBinding> bindings, const Input& input);

// Runs "Type.method" (no argument) on the first live component of that type, under the
// engine's fault guard. False when there is no such type, method or component.
bool callBound(Engine& engine, std::string_view typeDotMethod);

// The input field that has the keyboard focus and takes text, or null.
InputField* focusedInputField();
// Typing into the focused input field; false when no field has the focus.
bool typeText(std::string_view utf8);
bool backspace();

class KeyboardControls {
public:
    KeyboardControls(Engine& engine, std::span<const KeyBinding> bindings);

    // A key went down: it is pressed in the engine's Input already. Runs what its
    // bindings say; while a text field has the focus only Backspace and the menu keys
    // (Tab, Enter, Escape, the help key) act.
    void keyDown(Key key);
    // Every frame, before it runs: the held driving keys onto the player's bus (none
    // while a text field has the focus).
    void drive();

    // The front end's own pause (Escape when the game binds no pause of its own).
    bool paused() const { return paused_; }
    void togglePause();

    // The actions that only a front end can answer (the horn's sound when the game plays
    // none, the help screen), when no bound call took the key.
    std::function<void(KeyAction)> onFrontEndAction;

    std::span<const KeyBinding> bindings() const { return bindings_; }

private:
    void act(const KeyBinding& binding);

    Engine& engine_;
    std::span<const KeyBinding> bindings_;
    bool paused_ = false;
    double savedTimeScale_ = 1;
};

}  // namespace engine
