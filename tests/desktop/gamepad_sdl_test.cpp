// The window's pads: SDL's game controllers opened as they come, read into one state,
// closed as they go. SDL's virtual joysticks stand in for pads; no display is needed.
#include "app/desktop/gamepad_sdl.h"

#include <cmath>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using app::desktop::SdlGamepads;
using engine::PadButton;

class SdlGamepadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No window here has the focus; SDL keeps pads quiet then unless told.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::string why;
        ASSERT_TRUE(pads.open(&why)) << why;
    }
    void TearDown() override {
        while (attached > 0) detach(attached - 1);
        pump();
    }
    // What the window's event loop hands the pads.
    void pump() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) pads.handle(ev);
    }
    // A pad plugged in; answers its joystick for setting what it shows.
    SDL_Joystick* attach() {
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        joysticks[attached++] = j;
        pump();
        return j;
    }
    // Pulls out the `which`-th pad still plugged in.
    void detach(int which) {
        SDL_Joystick* j = joysticks[which];
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        for (int i = which; i + 1 < attached; ++i) joysticks[i] = joysticks[i + 1];
        --attached;
        pump();
    }
    static void trigger(SDL_Joystick* j, SDL_GameControllerAxis a, float v) {
        SDL_JoystickSetVirtualAxis(j, a, static_cast<Sint16>(std::lround(-32768.0f + v * 65535.0f)));
    }
    engine::PadState read() {
        SDL_GameControllerUpdate();
        return pads.read();
    }

    SdlGamepads pads;
    SDL_Joystick* joysticks[4] = {};
    int attached = 0;
};

// Two pads at once read as one: a button held on either, the stick pushed further, the
// trigger pressed deeper; pulling one out leaves the other's, pulling both leaves rest.
TEST_F(SdlGamepadsTest, PadsPluggedInAndOutReadAsOne) {
    EXPECT_EQ(pads.count(), 0);
    SDL_Joystick* first = attach();
    SDL_Joystick* second = attach();
    ASSERT_EQ(pads.count(), 2);
    EXPECT_EQ(read().buttons.none(), true);
    EXPECT_NEAR(read().rightTrigger, 0, 0.01f) << "a pad at rest presses no trigger";

    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, -8000);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    trigger(first, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    trigger(second, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.5f);
    engine::PadState s = read();
    EXPECT_TRUE(s.held(PadButton::South));
    EXPECT_TRUE(s.held(PadButton::DpadUp));
    EXPECT_FALSE(s.held(PadButton::East));
    EXPECT_NEAR(s.leftX, 20000 / 32767.0f, 0.01f);
    EXPECT_NEAR(s.rightTrigger, 1, 0.01f);
    EXPECT_NEAR(s.leftTrigger, 0.5f, 0.02f);

    // The first pad goes: what only it held goes with it.
    detach(0);
    EXPECT_EQ(pads.count(), 1);
    s = read();
    EXPECT_FALSE(s.held(PadButton::South));
    EXPECT_TRUE(s.held(PadButton::DpadUp));
    EXPECT_NEAR(s.rightTrigger, 0, 0.01f);
    EXPECT_NEAR(s.leftX, 20000 / 32767.0f, 0.01f);

    // Plugged in again, it is a pad of its own once more.
    SDL_Joystick* again = attach();
    EXPECT_EQ(pads.count(), 2);
    SDL_JoystickSetVirtualButton(again, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_TRUE(read().held(PadButton::East));
    detach(0);
    detach(0);
    EXPECT_EQ(pads.count(), 0);
    s = read();
    EXPECT_TRUE(s.buttons.none());
    EXPECT_EQ(s.leftX, 0);
    EXPECT_EQ(s.rightTrigger, 0);
}

}  // namespace
