/*
 * Translates SDL scancodes into engine keys, by offset for the runs of letters, digits and
 * function keys and by table for the rest. Scancodes name places on the keyboard, so the player's
 * layout makes no difference.
 */
#include "app/desktop/key_map.h"

#include <array>
#include <utility>

#include <SDL_scancode.h>

namespace app::desktop {

using engine::Key;

Key keyFromScancode(int sc) {
    // Needs both enums to run without gaps: the scancode of C is two past A's and gives Key::A +
    // 2.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    // 0 is listed here because SDL numbers it after 9, outside the run that starts at 1.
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

}  // namespace app::desktop
