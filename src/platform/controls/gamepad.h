#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/controls/keyboard.h"
#include "platform/ui/selectable.h"

namespace engine {

// A game pad as every front end hands it to the game: the front end reads its pads into a
// PadState between frames, then PadControls turns the state into play through the
// keyboard's controls (the same actions, the same scripts' handlers), so a pad drives,
// honks and moves through menus exactly as the keys do.

// The buttons by where they sit, not by what they are labelled on one maker's pads.
enum class PadButton {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// A button's name as people write it: "South", "a", "Right Shoulder", "RB", "Start",
// "Up" (the d-pad's); case and blanks do not matter. PadButton::Count when it names none.
PadButton padButtonFromName(std::string_view name);
// How padButtonFromName's names are listed in messages.
std::string_view padButtonNamesHint();

// What the pads show this frame (every connected pad at once: the button held on any, the
// stick pushed furthest).
struct PadState {
    float leftX = 0, leftY = 0;               // the left stick, -1..1: x right, y down
    float leftTrigger = 0, rightTrigger = 0;  // 0 (rest) .. 1 (pressed fully)
    std::bitset<static_cast<std::size_t>(PadButton::Count)> buttons;

    bool held(PadButton b) const { return buttons.test(static_cast<std::size_t>(b)); }
    void set(PadButton b, bool down = true) { buttons.set(static_cast<std::size_t>(b), down); }
};

// How far a stick or a trigger has to move before it counts.
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerDeadZone = 0.05f;
// A stick pushed past this far in a menu moves the selection once; it moves again after it
// came back inside kFlickRearm, or when it is pushed over another way.
constexpr float kFlickThreshold = 0.6f;
constexpr float kFlickRearm = 0.3f;

// `v` with the dead zone cut out: 0 within `zone` of rest, then rescaled so that the rest
// of the travel still reaches 1 (the sign kept; beyond 1 clamped, non-numbers and
// infinities read as rest).
float deadZoned(float v, float zone);

// What a button does. In play (the player's bus on the road and the clock running, no
// widget selected) a button does `play`; in a menu (a widget selected that can be pressed,
// or no bus in play, or the clock stopped) it does `menu`.
struct PadBinding {
    enum class Does {
        Nothing,
        Action,        // the keyboard's action (through a script's handler when one took it)
        Handbrake,     // held while the button is held
        NavigateLeft,  // the selection one widget that way
        NavigateRight,
        LeaveMenu,  // in play: off the dashboard's widgets; else the Escape key's action
    };
    PadButton button;
    Does play;
    KeyAction playAction;
    Does menu;
    KeyAction menuAction;
    std::string_view label;  // as a help screen names the button
    std::string_view help;
};

// The layout every front end uses (the help screen lists it).
std::span<const PadBinding> padBindings();

class PadControls {
public:
    explicit PadControls(KeyboardControls& keys);

    // Every frame, before it runs, with what the pads show: the buttons that went down do
    // what padBindings() says, the sticks and triggers drive the player's bus (or, in a
    // menu, the stick moves the selection). Any input beyond the dead zones notes the pad
    // as the device in use.
    void update(const PadState& state);
    // The pads went away (unplugged): nothing of them stays held.
    void release();

    // Whether the pads' buttons act as in a menu now (see PadBinding).
    bool inMenu() const;

private:
    void press(const PadBinding& b);
    void flick(const PadState& state);

    KeyboardControls& keys_;
    PadState last_;
    bool handbrakeHeld_ = false;  // South went down in play and is still held
    bool flicked_ = false;        // the stick moved the selection and has not come back yet
    NavDirection flickedWay_ = NavDirection::Down;
};

}  // namespace engine
