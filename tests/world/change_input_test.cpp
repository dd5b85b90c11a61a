/*
 * Checks how the keyboard moves the selection through a column of buttons. SetUp builds the
 * canvas, the buttons and an event system; a test then calls stepper() to choose the starting
 * button, sends keys over one or more frames, and reads the outcome back from the event system
 * through selected().
 */
#include "world/change_input.h"

#include "platform/core/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

#include "script_scene.h"

using namespace world_testing;
using engine::Key;

namespace {

// A column of three buttons on a 1000x500 canvas and a keyboard stepper starting on the
// middle one.
class ChangeInputTest : public ScriptScene {
protected:
    void SetUp() override {
        ScriptScene::SetUp();
        engine::GameObject& c = object("Canvas");
        c.addComponent<engine::Canvas>().referenceResolution = {1000, 500};
        c.addComponent<engine::RectTransform>();
        canvas = &c;
        top = &buttonAt("Top", {500, 400});
        middle = &buttonAt("Middle", {500, 250});
        bottom = &buttonAt("Bottom", {500, 100});
        events = &object("EventSystem").addComponent<engine::EventSystem>();
    }
    engine::Button& buttonAt(const std::string& name, engine::Vector2 centre) {
        engine::GameObject& g = object(name, canvas.get());
        auto& rt = g.addComponent<engine::RectTransform>();
        // Both anchors sit at {0, 0}, so `centre` is a plain offset from that one corner: the y
        // values 400, 250 and 100 put top, middle and bottom in that order.
        rt.anchorMin = {0, 0};
        rt.anchorMax = {0, 0};
        rt.anchoredPosition = centre;
        rt.sizeDelta = {100, 40};
        return g.addComponent<engine::Button>();
    }
    busline::ChangeInput& stepper(engine::Button& first) {
        auto& s = object("Stepper").addComponent<busline::ChangeInput>();
        s.firstInput = &first;
        // The first button is assigned before this frame runs, and the frame lets the stepper make
        // its starting selection, which a test may read straight away.
        frames(1);
        return s;
    }
    // Holds the keys for one frame, then lets go.
    void stroke(std::initializer_list<Key> keys) {
        for (Key k : keys) e().input().press(k);
        frames(1);
        // The release gets a frame of its own, so the same key in the next stroke counts as a new
        // press.
        e().input().releaseAll();
        frames(1);
    }
    engine::GameObject* selected() { return events->currentSelected(); }

    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::Button> top, middle, bottom;
    engine::Ref<engine::EventSystem> events;
};

TEST_F(ChangeInputTest, StartsOnTheFirstInputAndShiftTabMovesUp) {
    stepper(*middle);
    EXPECT_EQ(selected(), &middle->gameObject());
    stroke({Key::LeftShift, Key::Tab});
    EXPECT_EQ(selected(), &top->gameObject());
}

TEST_F(ChangeInputTest, TabAloneNeverMovesTheSelection) {
    stepper(*middle);
    stroke({Key::Tab});
    // Right Shift does not stand in for Left Shift.
    stroke({Key::Tab, Key::RightShift});
    EXPECT_EQ(selected(), &middle->gameObject());
}

TEST_F(ChangeInputTest, AtTheTopShiftTabGoesDownInstead) {
    stepper(*top);
    stroke({Key::LeftShift, Key::Tab});
    EXPECT_EQ(selected(), &middle->gameObject());
}

TEST_F(ChangeInputTest, WithNowhereToGoReturnInTheSameFrameIsLogged) {
    // With both neighbours inactive a step has no target, so the selection stays on the middle
    // button.
    top->gameObject().setActive(false);
    bottom->gameObject().setActive(false);
    stepper(*middle);
    stroke({Key::LeftShift, Key::Tab});
    EXPECT_EQ(linesWith("Button pressed!"), 0);
    stroke({Key::LeftShift, Key::Tab, Key::Return});
    EXPECT_EQ(linesWith("Button pressed!"), 1);
    EXPECT_EQ(selected(), &middle->gameObject());
}

TEST_F(ChangeInputTest, HeldShiftWithTabGoingDownAgainStepsAgain) {
    stepper(*bottom);
    // Shift goes down once and stays down while Tab is pressed twice, which takes the selection
    // from bottom to middle to top.
    e().input().press(Key::LeftShift);
    for (int i = 0; i < 2; ++i) {
        e().input().press(Key::Tab);
        frames(1);
        e().input().release(Key::Tab);
        frames(1);
    }
    EXPECT_EQ(selected(), &top->gameObject());
}

}  // namespace
