/*
 * Keeps a list of open controllers in step with SDL's device events and merges them into one pad
 * state, so any of them can drive the game. After open(), handle() takes the added and removed
 * events and read() polls the pads still attached. Pads are matched by instance id, which stays
 * with a pad while it is plugged in; a device index can shift as others come and go.
 */
#include "app/desktop/gamepad_sdl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace app::desktop {

namespace {

// Buttons without a row here, such as the stick presses, are ignored by read().
constexpr std::pair<SDL_GameControllerButton, engine::PadButton> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, engine::PadButton::South},
    {SDL_CONTROLLER_BUTTON_B, engine::PadButton::East},
    {SDL_CONTROLLER_BUTTON_X, engine::PadButton::West},
    {SDL_CONTROLLER_BUTTON_Y, engine::PadButton::North},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, engine::PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, engine::PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, engine::PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, engine::PadButton::Start},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, engine::PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, engine::PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, engine::PadButton::DpadRight},
};

// SDL's axes run -32768..32767 (triggers 0..32767).
float unit(Sint16 v) {
    // Full right gives exactly 1; full left gives -32768 / 32767, just past -1, which the clamp
    // brings back.
    return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
}

// The value pushed further from rest.
float further(float a, float b) {
    // Signs are kept and a tie leaves `a`: 0.3 and -0.8 give -0.8.
    return std::abs(b) > std::abs(a) ? b : a;
}

}  // namespace

SdlGamepads::~SdlGamepads() {
    // Pads are closed before the subsystem they belong to is shut down.
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::open(std::string* why) {
    if (started_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (why)
            *why = SDL_GetError();
        return false;
    }
    started_ = true;
    return true;
}

bool SdlGamepads::handle(const SDL_Event& ev) {
    if (ev.type == SDL_CONTROLLERDEVICEADDED) {
        // `which` is the device index here; the pad may already be open (a pad plugged in
        // before the system started is announced once more).
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(ev.cdevice.which);
        for (SDL_GameController* p : pads_)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id)
                return true;
        if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which))
            pads_.push_back(p);
        return true;
    }
    if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
        // Here `which` is the instance id.
        std::erase_if(pads_, [&](SDL_GameController* p) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != ev.cdevice.which)
                return false;
            // erase_if tests each entry once, so the pad is closed once, just before its pointer
            // leaves the list.
            SDL_GameControllerClose(p);
            return true;
        });
        return true;
    }
    return false;
}

engine::PadState SdlGamepads::read() const {
    engine::PadState s;
    for (SDL_GameController* p : pads_) {
        // A pad can be gone before its removal event has been handled; skipping it keeps its last
        // values out.
        if (!SDL_GameControllerGetAttached(p))
            continue;
        s.leftX = further(s.leftX, unit(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX)));
        s.leftY = further(s.leftY, unit(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY)));
        // Triggers rest at 0 and move one way, so the larger value is the one pressed further.
        s.leftTrigger = std::max(s.leftTrigger, unit(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
        s.rightTrigger = std::max(s.rightTrigger, unit(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
        // Buttons add up over the pads: one held on any attached pad counts as held.
        for (const auto& [sdl, button] : kButtons)
            if (SDL_GameControllerGetButton(p, sdl))
                s.set(button);
    }
    return s;
}

}  // namespace app::desktop
