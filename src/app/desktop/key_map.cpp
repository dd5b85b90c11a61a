#include "app/desktop/key_map.h"

#include <array>
#include <utility>

#include <SDL_scancode.h>

namespace app::desktop {

using engine::Key;

Key keyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    static constexpr std::array<std::pair<int, Key>, 12> named{{
        {SDL_SCANCODE_0, Key::Alpha0},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_RETURN, Key::Return},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_UP, Key::UpArrow},
        {SDL_SCANCODE_DOWN, Key::DownArrow},
        {SDL_SCANCODE_LEFT, Key::LeftArrow},
        {SDL_SCANCODE_RIGHT, Key::RightArrow},
    }};
    for (const auto& [code, key] : named)
        if (code == sc)
            return key;
    if (sc == SDL_SCANCODE_KP_ENTER)
        return Key::Return;
    return Key::None;
}

std::span<const KeyBinding> keyBindings() {
    static constexpr KeyBinding table[] = {
        {Key::UpArrow, KeyAction::Throttle, "Up / W", "throttle"},
        {Key::W, KeyAction::Throttle, "", ""},
        {Key::DownArrow, KeyAction::Brake, "Down / S", "brake (reverse when stopped)"},
        {Key::S, KeyAction::Brake, "", ""},
        {Key::LeftArrow, KeyAction::SteerLeft, "Left / A", "steer left"},
        {Key::A, KeyAction::SteerLeft, "", ""},
        {Key::RightArrow, KeyAction::SteerRight, "Right / D", "steer right"},
        {Key::D, KeyAction::SteerRight, "", ""},
        {Key::Space, KeyAction::Handbrake, "Space", "handbrake"},
        {Key::H, KeyAction::Horn, "H", "horn", "GameManager.playHorn1"},
        {Key::L, KeyAction::Lights, "L", "headlights on / off"},
        {Key::Q, KeyAction::IndicatorLeft, "Q", "left indicator on / off"},
        {Key::E, KeyAction::IndicatorRight, "E", "right indicator on / off"},
        {Key::C, KeyAction::NextCamera, "C", "next camera"},
        {Key::Escape, KeyAction::Pause, "Escape", "pause", "GameManager.onPauseButtonClick"},
        {Key::Tab, KeyAction::NextSelectable, "Tab / Shift+Tab", "move between buttons"},
        {Key::Return, KeyAction::Submit, "Enter", "press the selected button"},
        {Key::F1, KeyAction::Help, "F1", "show / hide this help"},
    };
    return table;
}

bool held(const engine::Input& input, KeyAction action) {
    for (const KeyBinding& b : keyBindings())
        if (b.action == action && input.getKey(b.key))
            return true;
    return false;
}

bool wentDown(const engine::Input& input, KeyAction action) {
    for (const KeyBinding& b : keyBindings())
        if (b.action == action && input.getKeyDown(b.key))
            return true;
    return false;
}

DriveKeys driveKeys(const engine::Input& input) {
    DriveKeys d;
    d.throttle = held(input, KeyAction::Throttle) ? 1.0f : 0.0f;
    d.brake = held(input, KeyAction::Brake) ? 1.0f : 0.0f;
    d.steer = (held(input, KeyAction::SteerRight) ? 1.0f : 0.0f) - (held(input, KeyAction::SteerLeft) ? 1.0f : 0.0f);
    d.handbrake = held(input, KeyAction::Handbrake) ? 1.0f : 0.0f;
    return d;
}

bool callBound(engine::Engine& e, std::string_view call) {
    auto dot = call.find('.');
    if (dot == std::string_view::npos)
        return false;
    const engine::TypeInfo* type = e.registry().find(call.substr(0, dot));
    if (!type)
        return false;
    const engine::MethodInfo* method = type->findMethod(call.substr(dot + 1));
    if (!method || method->arg != engine::ArgKind::None)
        return false;
    engine::Component* target = e.findFirst(*type);
    if (!target || !target->gameObject().activeInHierarchy())
        return false;
    e.guard(target, call, [&] { method->call(*target, engine::Arg{}); });
    return true;
}

}  // namespace app::desktop
