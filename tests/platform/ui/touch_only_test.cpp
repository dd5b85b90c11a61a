// Touch controls that step aside while a keyboard or a pad drives, and come back under
// the pointer.
#include "platform/ui/touch_only.h"

#include <string>
#include <vector>

#include "platform/ui/pointer.h"

#include "ui_fixture.h"

using namespace engine;

namespace {

class TouchOnlyTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = &canvas("Game");
        // The pedal group (a full-screen group, as the scenes build it) with a gas pedal
        // at canvas (800, 100); a dashboard button at (200, 400) outside it.
        controls = &element("Controls", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        controls->addComponent<TouchOnly>();
        gas = &buttonAt(*controls, "Gas", {800, 100});
        gas->gameObject().addComponent<Image>();
        dash = &buttonAt(*root, "Dash", {200, 400});
        dash->gameObject().addComponent<Image>();
    }
    // The 1000x500 canvas on a 2000x1000 screen.
    static constexpr Vector2 kScreen{2000, 1000};
    static Vector2 screenOf(Vector2 p) { return {p.x * 2, (500 - p.y) * 2}; }
    // A whole click: what it went to and what clicked.
    struct Click {
        Pointer::Press press;
        Selectable* clicked;
    };
    Click click(Vector2 at) {
        Pointer::Press p = pointer.down(e(), screenOf(at), kScreen);
        return {p, pointer.up(e(), screenOf(at), kScreen)};
    }
    void use(InputDevice d) { e().input().noteDevice(d); }

    GameObject* root = nullptr;
    GameObject* controls = nullptr;
    Button* gas = nullptr;
    Button* dash = nullptr;
    Pointer pointer;
};

TEST_F(TouchOnlyTest, TheDevicesUsedDecideWhetherTheTouchControlsHide) {
    using D = InputDevice;
    struct Case {
        const char* name;
        std::vector<D> used;
        bool hidden;
    };
    const Case cases[] = {
        {"nothing yet", {}, false},
        {"the pointer", {D::Pointer}, false},
        {"a key", {D::Keyboard}, true},
        {"a pad", {D::Gamepad}, true},
        // Going back to the pointer alone (a click on a dashboard button) keeps the road clear.
        {"a key, then the pointer elsewhere", {D::Keyboard, D::Pointer}, true},
        {"a pad, then a key", {D::Gamepad, D::Keyboard}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the controls shown: a press on the pedal brings them back.
        click({800, 100});
        ASSERT_FALSE(touchControlsHidden(e()));
        for (D d : c.used) use(d);
        EXPECT_EQ(touchControlsHidden(e()), c.hidden);
        EXPECT_EQ(shownForInput(e(), *controls), !c.hidden);
        EXPECT_TRUE(shownForInput(e(), gas->gameObject()));  // the rule sits on the group only
    }
}

TEST_F(TouchOnlyTest, HiddenControlsTakeNoPointerAndAPressOnThemOnlyBringsThemBack) {
    EXPECT_EQ(click({800, 100}).clicked, gas);  // shown: the pedal takes the press

    use(InputDevice::Keyboard);
    const bool activeBefore = controls->activeSelf() && gas->gameObject().activeSelf();
    EXPECT_EQ(Pointer::hitTest(e(), screenOf({800, 100}), kScreen).object, nullptr);
    // A click elsewhere works and leaves them hidden.
    EXPECT_EQ(click({200, 400}).clicked, dash);
    EXPECT_TRUE(touchControlsHidden(e()));
    // A click where the pedal stands: they show again, the pedal is not pressed.
    Click back = click({810, 105});
    EXPECT_TRUE(back.press.revealed);
    EXPECT_EQ(back.press.hit.object, nullptr);
    EXPECT_EQ(back.clicked, nullptr);
    EXPECT_FALSE(touchControlsHidden(e()));
    EXPECT_EQ(e().input().lastDevice(), InputDevice::Pointer);
    // The next press is the pedal's.
    EXPECT_EQ(click({800, 100}).clicked, gas);
    // Nothing was switched off or on on the way.
    EXPECT_TRUE(activeBefore);
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(gas->gameObject().activeSelf());
}

TEST_F(TouchOnlyTest, TheScriptsActivationStaysTheirsAndOnlyLiveMarksCount) {
    // A cluster the game switched off stays off and does not come back under the pointer.
    gas->gameObject().setActive(false);
    use(InputDevice::Keyboard);
    EXPECT_FALSE(click({800, 100}).press.revealed);
    EXPECT_TRUE(touchControlsHidden(e()));
    EXPECT_FALSE(gas->gameObject().activeSelf());
    gas->gameObject().setActive(true);

    // A disabled mark hides nothing.
    controls->getComponent<TouchOnly>()->setEnabled(false);
    EXPECT_TRUE(shownForInput(e(), *controls));
    EXPECT_EQ(click({800, 100}).clicked, gas);
    controls->getComponent<TouchOnly>()->setEnabled(true);

    // The keys' own gauge shows exactly while the touch controls hide.
    auto& gauge = element("Gauge", root, {0, 0}, {0, 0}, {800, 100}, {100, 100});
    gauge.addComponent<TouchOnly>().keysOnly = true;
    gauge.addComponent<Image>();
    EXPECT_TRUE(touchControlsHidden(e()));
    EXPECT_TRUE(shownForInput(e(), gauge));
    EXPECT_EQ(Pointer::hitTest(e(), screenOf({800, 100}), kScreen).object, &gauge);
    // A press on the gauge over the hidden pedal brings the pedals back (the gauge then goes).
    EXPECT_TRUE(click({800, 100}).press.revealed);
    EXPECT_FALSE(shownForInput(e(), gauge));
    EXPECT_EQ(Pointer::hitTest(e(), screenOf({800, 100}), kScreen).object, &gas->gameObject());
}

}  // namespace

namespace {

TEST_F(TouchOnlyTest, TheKeyboardsNavigationPassesHiddenControlsBy) {
    auto& es = object("EventSystem").addComponent<EventSystem>();
    auto from = [&] { es.setSelected(Ref<GameObject>(&dash->gameObject())); };
    from();
    ASSERT_TRUE(es.navigate(NavDirection::Down));
    EXPECT_EQ(es.currentSelected(), &gas->gameObject()) << "shown, the pedal is the next one down";
    use(InputDevice::Keyboard);
    from();
    EXPECT_FALSE(es.navigate(NavDirection::Down)) << "hidden, there is nothing down there";
    EXPECT_EQ(es.currentSelected(), &dash->gameObject());
    // With nothing selected, the keyboard starts on what shows.
    es.clearSelection();
    ASSERT_TRUE(es.navigate(NavDirection::Down));
    EXPECT_EQ(es.currentSelected(), &dash->gameObject());
}

}  // namespace
