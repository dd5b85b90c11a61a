#include "app/game/game_keys.h"

namespace app {

using engine::Key;
using engine::KeyAction;

std::span<const engine::KeyBinding> gameKeyBindings() {
    static constexpr engine::KeyBinding table[] = {
        {Key::UpArrow, KeyAction::Throttle, "Up / W", "throttle"},
        {Key::W, KeyAction::Throttle, "", ""},
        {Key::DownArrow, KeyAction::Brake, "Down / S", "brake (reverse when stopped)"},
        {Key::S, KeyAction::Brake, "", ""},
        {Key::LeftArrow, KeyAction::SteerLeft, "Left / A", "steer left"},
        {Key::A, KeyAction::SteerLeft, "", ""},
        {Key::RightArrow, KeyAction::SteerRight, "Right / D", "steer right"},
        {Key::D, KeyAction::SteerRight, "", ""},
        {Key::Space, KeyAction::Handbrake, "Space", "handbrake"},
        // The level takes the horn, the doors and the pause over while one is in play.
        {Key::H, KeyAction::Horn, "H", "horn"},
        {Key::L, KeyAction::Lights, "L", "headlights on / off"},
        {Key::O, KeyAction::Doors, "O", "doors open / shut"},
        {Key::Q, KeyAction::IndicatorLeft, "Q", "left indicator on / off"},
        {Key::E, KeyAction::IndicatorRight, "E", "right indicator on / off"},
        {Key::C, KeyAction::NextCamera, "C", "next camera"},
        {Key::Escape, KeyAction::Pause, "Escape", "pause"},
        {Key::Tab, KeyAction::NextSelectable, "Tab", "next button"},
        // The menu's own script reads Left Shift + Tab itself; while it is there the
        // controls leave it that key.
        {Key::Tab, KeyAction::PreviousSelectable, "Shift+Tab", "previous button", Key::LeftShift},
        {Key::Tab, KeyAction::PreviousSelectable, "", "", Key::RightShift},
        {Key::Return, KeyAction::Submit, "Enter", "press the selected button"},
        {Key::F1, KeyAction::Help, "F1", "show / hide this help"},
    };
    return table;
}

}  // namespace app
