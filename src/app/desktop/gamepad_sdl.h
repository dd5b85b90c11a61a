#pragma once

#include <string>
#include <vector>

#include <SDL.h>

#include "platform/controls/gamepad.h"

namespace app::desktop {

// The pads plugged into this machine, through SDL's game controller layer (which names the
// buttons by where they sit on any maker's pad). Pads plugged in while the game runs are
// opened as they come and closed as they go; what they show is read afresh each frame, so
// a pad pulled out with its trigger held leaves nothing held.
class SdlGamepads {
public:
    SdlGamepads() = default;
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Starts SDL's game controller system (the pads already plugged in then arrive as
    // added events). False, with SDL's reason in `why`, when it cannot start: the game
    // plays without pads.
    bool open(std::string* why = nullptr);
    // A pad added or removed; false for every other event.
    bool handle(const SDL_Event& ev);
    // Every open pad's state at once.
    engine::PadState read() const;
    int count() const { return static_cast<int>(pads_.size()); }

private:
    bool started_ = false;
    std::vector<SDL_GameController*> pads_;
};

}  // namespace app::desktop
