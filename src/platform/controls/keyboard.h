#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class InputField;

// The keyboard as every front end hands it to the game: a key goes down in the engine's
// Input, then KeyboardControls does what the bindings say (the action a script took over,
// the driving keys, menu navigation); the window feeds it from its key events, the
// scenario runner from its `key` commands, so both play through the same code.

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
    Doors,  // the level's doors: open when shut, shut when open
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
    // A key held with this one (a Shift key); a binding with a modifier comes before the
    // same key's bindings without one.
    Key modifier = Key::None;
};

// What the scripts of the running game do with the keyboard, one table per engine. A
// script may take over an action (what the horn or the pause key does in its scene), or
// say that it reads a key itself every frame, so the controls leave that key to it and
// nothing is done twice. Either holds only while the script is active and enabled; a
// destroyed script drops out by itself.
class KeyHandlers {
public:
    // The running engine's table.
    static KeyHandlers& current();

    // While `owner` is live, `action` runs `handler` (under the fault guard, named `what`)
    // in place of the controls' own action. The latest live registration for an action
    // wins; an owner registering the same action again replaces its handler.
    void take(KeyAction action, Behaviour& owner, std::string what, std::function<void()> handler);
    // While `reader` is live, a binding of `key` with `modifier` (Key::None: the key
    // alone) is its own: the controls do nothing for it.
    void readsItself(Behaviour& reader, Key key, Key modifier = Key::None);

    // The name of the live handler of `action`, empty when the controls act themselves.
    std::string_view handlerOf(KeyAction action) const;
    bool readByScript(Key key, Key modifier) const;
    // Runs the live handler of `action`; false when there is none.
    bool run(Engine& engine, KeyAction action);

private:
    struct Handler {
        KeyAction action;
        Ref<Behaviour> owner;
        std::string what;
        std::function<void()> handler;
    };
    struct Reader {
        Ref<Behaviour> reader;
        Key key;
        Key modifier;
    };
    const Handler* liveHandler(KeyAction action) const;

    std::vector<Handler> handlers_;
    std::vector<Reader> readers_;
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

// The input field that has the keyboard focus and takes text, or null.
InputField* focusedInputField();
// Typing into the focused input field; false when no field has the focus.
bool typeText(std::string_view utf8);
bool backspace();

class KeyboardControls {
public:
    KeyboardControls(Engine& engine, std::span<const KeyBinding> bindings);

    // A key went down: it is pressed in the engine's Input already. Runs what its
    // bindings say (a script's handler for the action before the controls' own); while a
    // text field has the focus only Backspace and the menu keys (Tab, Enter, Escape, the
    // help key) act.
    void keyDown(Key key);
    // Does what a key bound to `action` does (a script's handler for it before the
    // controls' own), for a front end's other buttons (a pad's); while a text field has the
    // focus only the menu actions act.
    void perform(KeyAction action);
    // Every frame, before it runs: the held driving keys onto the player's bus (none
    // while a text field has the focus), together with the pad's pedals and stick as last
    // set here (the stronger pedal, the steering summed).
    void drive();
    void setPadDrive(const DriveKeys& pad) { pad_ = pad; }

    Engine& engine() const { return engine_; }

    // The front end's own pause (Escape when the game binds no pause of its own).
    bool paused() const { return paused_; }
    void togglePause();

    // The actions that only a front end can answer (the horn's sound when the game plays
    // none, the help screen), when no script's handler took the key.
    std::function<void(KeyAction)> onFrontEndAction;

    std::span<const KeyBinding> bindings() const { return bindings_; }

private:
    void act(KeyAction action);

    Engine& engine_;
    std::span<const KeyBinding> bindings_;
    DriveKeys pad_;
    bool paused_ = false;
    double savedTimeScale_ = 1;
};

}  // namespace engine
