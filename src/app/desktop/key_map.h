#pragma once

#include "platform/core/input.h"

// The window's keyboard: which physical key is which engine key. What the keys do is the
// game's key table (app/game/game_keys.h), played by the platform's keyboard controls.
namespace app::desktop {

// The engine key for an SDL scancode; Key::None for keys the game doesn't know.
engine::Key keyFromScancode(int scancode);

}  // namespace app::desktop
