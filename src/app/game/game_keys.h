#pragma once

#include <span>

#include "platform/controls/keyboard.h"

namespace app {

// The game's keys, the same in the window and in scenarios: arrows or WASD drive, Space
// is the handbrake, H the horn, L the lights, O the doors, Q and E the indicators, C the camera,
// Escape pauses, Tab and Shift+Tab move between buttons, Enter presses the selected one
// and F1 shows this list.
std::span<const engine::KeyBinding> gameKeyBindings();

}  // namespace app
