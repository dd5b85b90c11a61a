/*
 * Turns the state of the game pads into play by way of the keyboard's controls. Each frame
 * update() compares the new state with the one kept from the frame before, and press() runs the
 * play or the menu half of a binding for every button that has just gone down. Pedals and steering
 * travel separately: in play update() hands them to KeyboardControls, which mixes them with the
 * held keys in its drive(), while outside play the stick goes to flick() and moves the selection
 * instead. The kept state, the handbrake flag and the flick flag carry over between frames, so
 * release() has to reset them together.
 */
#include "platform/controls/gamepad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

namespace {

using Does = PadBinding::Does;

// A menu's navigation keeps the button's action of play beside it, unused.
constexpr PadBinding kLayout[] = {
    {PadButton::South, Does::Handbrake, KeyAction::Handbrake, Does::Action, KeyAction::Submit, "A (bottom)",
     "handbrake; in menus: press the selected button"},
    {PadButton::East, Does::Action, KeyAction::Horn, Does::LeaveMenu, KeyAction::Pause, "B (right)", "horn; in menus: back"},
    {PadButton::West, Does::Action, KeyAction::Doors, Does::Action, KeyAction::Doors, "X (left)", "doors open / shut"},
    {PadButton::North, Does::Action, KeyAction::Lights, Does::Action, KeyAction::Lights, "Y (top)", "headlights on / off"},
    {PadButton::RightShoulder, Does::Action, KeyAction::NextCamera, Does::Action, KeyAction::NextCamera, "Right shoulder",
     "next camera"},
    {PadButton::Start, Does::Action, KeyAction::Pause, Does::Action, KeyAction::Pause, "Start", "pause"},
    {PadButton::Back, Does::Action, KeyAction::Help, Does::Action, KeyAction::Help, "Back", "show / hide the help"},
    {PadButton::DpadLeft, Does::Action, KeyAction::IndicatorLeft, Does::NavigateLeft, KeyAction::IndicatorLeft,
     "D-pad left / right", "indicators; in menus: move between buttons"},
    {PadButton::DpadRight, Does::Action, KeyAction::IndicatorRight, Does::NavigateRight, KeyAction::IndicatorRight, "", ""},
    {PadButton::DpadUp, Does::Action, KeyAction::PreviousSelectable, Does::Action, KeyAction::PreviousSelectable,
     "D-pad up / down", "move between buttons (the dashboard's too)"},
    {PadButton::DpadDown, Does::Action, KeyAction::NextSelectable, Does::Action, KeyAction::NextSelectable, "", ""},
};

bool pressable(const GameObject* g) {
    const Selectable* s = g ? g->getComponent<Selectable>() : nullptr;
    return s && s->isPressable();
}

// The player's bus on the road with the clock running.
bool inPlay(Engine& engine) {
    // A time scale of 0 counts as out of play whoever set it, be it the front end's pause or a
    // script.
    return VehicleController::activePlayerVehicle() != nullptr && engine.time().timeScale > 0;
}

// An infinity would pass the comparison, so it is ruled out first; a broken axis then doesn't mark
// the pad as the device in use.
bool beyond(float v, float zone) {
    return std::isfinite(v) && std::abs(v) > zone;
}

// A name without blanks, lower case.
std::string foldedButtonName(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The names are compared with a folded string, so they must be written here in lower case and
// without blanks, or they never match.
constexpr std::pair<std::string_view, PadButton> kNames[] = {
    {"south", PadButton::South},
    {"a", PadButton::South},
    {"east", PadButton::East},
    {"b", PadButton::East},
    {"west", PadButton::West},
    {"x", PadButton::West},
    {"north", PadButton::North},
    {"y", PadButton::North},
    {"leftshoulder", PadButton::LeftShoulder},
    {"lb", PadButton::LeftShoulder},
    {"rightshoulder", PadButton::RightShoulder},
    {"rb", PadButton::RightShoulder},
    {"back", PadButton::Back},
    {"start", PadButton::Start},
    {"up", PadButton::DpadUp},
    {"down", PadButton::DpadDown},
    {"left", PadButton::DpadLeft},
    {"right", PadButton::DpadRight},
};

}  // namespace

// Check the result against PadButton::Count before giving it to PadState::held() or set(): it is
// one past the last bit, and the bitset throws on it.
PadButton padButtonFromName(std::string_view name) {
    const std::string n = foldedButtonName(name);
    for (const auto& [known, button] : kNames)
        if (known == n)
            return button;
    return PadButton::Count;
}

// Written by hand beside kNames, so a name added there has to be added here too.
std::string_view padButtonNamesHint() {
    return "South (A), East (B), West (X), North (Y), Left Shoulder (LB), Right Shoulder (RB), Back, Start, and the "
           "d-pad's Up, Down, Left, Right";
}

float deadZoned(float v, float zone) {
    if (!std::isfinite(v))
        return 0;
    const float a = std::min(std::abs(v), 1.0f);
    if (a <= zone)
        return 0;
    // With a zone of 0.15, a value of -0.575 gives (0.575 - 0.15) / 0.85 = 0.5 and comes back as
    // -0.5. The output grows from 0 at the zone's edge, without a jump.
    const float scaled = zone < 1 ? (a - zone) / (1 - zone) : 1;
    return v < 0 ? -scaled : scaled;
}

std::span<const PadBinding> padBindings() {
    return kLayout;
}

// Only a reference is kept, so the keyboard controls must outlive this object.
PadControls::PadControls(KeyboardControls& keys) : keys_(keys) {}

// With the bus in play, a selected widget that can be pressed is enough to switch the buttons to
// their menu half, though update() still lets the sticks and triggers drive.
bool PadControls::inMenu() const {
    if (!inPlay(keys_.engine()))
        return true;
    EventSystem* es = EventSystem::current();
    return es && pressable(es->currentSelected());
}

void PadControls::press(const PadBinding& b) {
    // Asked anew for each button, since an earlier one in the same frame may have changed the
    // answer: when Start pauses the game, a D-pad press handled after it already navigates.
    const bool menu = inMenu();
    const Does does = menu ? b.menu : b.play;
    const KeyAction action = menu ? b.menuAction : b.playAction;
    EventSystem* es = EventSystem::current();
    switch (does) {
        case Does::Action:
            keys_.perform(action);
            break;
        case Does::Handbrake:
            // Only a flag is set; update() turns it into drive input and drops it once South is
            // up. A South press that began in a menu never gets here, so holding it while the menu
            // closes doesn't pull the handbrake.
            handbrakeHeld_ = true;
            break;
        case Does::NavigateLeft:
        case Does::NavigateRight:
            if (es)
                es->navigate(does == Does::NavigateLeft ? NavDirection::Left : NavDirection::Right);
            break;
        case Does::LeaveMenu:
            // In play, the menu half is reached only through a selected widget, so clearing the
            // selection gives the buttons back to driving. Otherwise the Pause action runs,
            // through a script's handler if one took it.
            if (inPlay(keys_.engine()) && es)
                es->clearSelection();
            else
                keys_.perform(action);
            break;
        case Does::Nothing:
            break;
    }
}

void PadControls::flick(const PadState& s) {
    const float x = std::isfinite(s.leftX) ? s.leftX : 0, y = std::isfinite(s.leftY) ? s.leftY : 0;
    const float far = std::max(std::abs(x), std::abs(y));
    // The axis pushed further decides, and a tie goes to the vertical one: x 0.7 with y -0.7 reads
    // as Up.
    const NavDirection way = std::abs(y) >= std::abs(x) ? (y > 0 ? NavDirection::Down : NavDirection::Up)
                                                        : (x > 0 ? NavDirection::Right : NavDirection::Left);
    // The gap between the two limits stops a stick trembling near the threshold from repeating:
    // 0.7, 0.5, 0.7 moves once, while 0.7, 0.2, 0.7 moves twice.
    if (flicked_ && far <= kFlickRearm)
        flicked_ = false;
    // Held over the same way it moves once; pushed over another way (faster than a frame
    // shows it passing the middle) it moves again.
    if (far < kFlickThreshold || (flicked_ && way == flickedWay_))
        return;
    flicked_ = true;
    flickedWay_ = way;
    // Up and down go through perform(), so a script that took those actions is asked first. There
    // is no KeyAction for left and right, so they go straight to the event system.
    if (way == NavDirection::Down || way == NavDirection::Up)
        keys_.perform(way == NavDirection::Down ? KeyAction::NextSelectable : KeyAction::PreviousSelectable);
    else if (EventSystem* es = EventSystem::current())
        es->navigate(way);
}

void PadControls::update(const PadState& s) {
    Engine& engine = keys_.engine();
    // A button counts only in the frame it goes down, but a stick or trigger counts as long as it
    // is beyond its zone.
    const bool used = (s.buttons & ~last_.buttons).any() || beyond(s.leftX, kStickDeadZone) || beyond(s.leftY, kStickDeadZone) ||
                      beyond(s.leftTrigger, kTriggerDeadZone) || beyond(s.rightTrigger, kTriggerDeadZone);
    if (used)
        engine.input().noteDevice(InputDevice::Gamepad);
    if (!s.held(PadButton::South))
        handbrakeHeld_ = false;
    // Needs last_ to be still the previous frame's state, so it is replaced only after this loop;
    // otherwise no button would ever look newly pressed.
    for (const PadBinding& b : kLayout)
        if (s.held(b.button) && !last_.held(b.button))
            press(b);
    last_ = s;

    DriveKeys drive;
    if (inPlay(engine)) {
        // Steering isn't a flick, so a stick already pushed far over when the game is paused moves
        // the selection in the first frame of the menu.
        flicked_ = false;
        drive.throttle = std::max(0.0f, deadZoned(s.rightTrigger, kTriggerDeadZone));
        drive.brake = std::max(0.0f, deadZoned(s.leftTrigger, kTriggerDeadZone));
        drive.steer = deadZoned(s.leftX, kStickDeadZone);
        drive.handbrake = handbrakeHeld_ ? 1.0f : 0.0f;
    } else {
        flick(s);
    }
    // Set in every frame, in menus too, because KeyboardControls keeps the last values it was
    // given; the zeros here let go of the pedals when play stops.
    keys_.setPadDrive(drive);
}

void PadControls::release() {
    // With the kept state empty, a button still down in the next update() counts as newly pressed.
    last_ = {};
    handbrakeHeld_ = false;
    flicked_ = false;
    keys_.setPadDrive({});
}

}  // namespace engine
