#include "ui_fixture.h"

using namespace engine;

namespace {

class NavigationTest : public ui_test::UiTest {
protected:
    // A column of buttons on one canvas, one that is off, one off to the side, and a
    // button on another canvas sitting right next to the column.
    void SetUp() override {
        UiTest::SetUp();
        auto& root = canvas("Menu");
        top = &buttonAt(root, "Top", {500, 400});
        middle = &buttonAt(root, "Middle", {500, 250});
        off = &buttonAt(root, "Off", {500, 175});
        off->interactable = false;
        bottom = &buttonAt(root, "Bottom", {500, 100});
        side = &buttonAt(root, "Side", {900, 300});
        auto& other = canvas("Other");
        foreign = &buttonAt(other, "Foreign", {500, 320});
    }
    Button *top = nullptr, *middle = nullptr, *off = nullptr, *bottom = nullptr, *side = nullptr, *foreign = nullptr;
};

TEST_F(NavigationTest, UpAndDownPickTheNearestPressableInLineOnTheSameCanvas) {
    EXPECT_EQ(middle->findSelectableOnUp(), top);       // not Foreign (other canvas), not Side (off to the side)
    EXPECT_EQ(middle->findSelectableOnDown(), bottom);  // Off is skipped
    EXPECT_EQ(top->findSelectableOnUp(), nullptr);
    EXPECT_EQ(bottom->findSelectableOnDown(), nullptr);
    EXPECT_EQ(side->findSelectableOnLeft(), middle);  // the closest in that direction
    EXPECT_EQ(foreign->findSelectableOnDown(), nullptr);

    top->gameObject().setActive(false);
    EXPECT_EQ(middle->findSelectableOnUp(), side);
    off->interactable = true;
    EXPECT_EQ(middle->findSelectableOnDown(), off);
}

TEST_F(NavigationTest, EventSystemStartsOnFirstSelectedMovesAndSubmits) {
    auto& es = object("EventSystem").addComponent<EventSystem>();
    es.firstSelected = Ref<GameObject>(&middle->gameObject());
    EXPECT_EQ(EventSystem::current(), &es);
    frames(1);
    EXPECT_EQ(es.currentSelected(), &middle->gameObject());

    int bottomClicks = 0;
    bottom->onClick.addListener([&] { ++bottomClicks; });
    EXPECT_TRUE(es.navigate(NavDirection::Down));
    EXPECT_EQ(es.currentSelected(), &bottom->gameObject());
    EXPECT_FALSE(es.navigate(NavDirection::Down));  // nothing further down; the selection stays
    EXPECT_EQ(es.currentSelected(), &bottom->gameObject());
    EXPECT_TRUE(es.submit());
    EXPECT_EQ(bottomClicks, 1);

    // A destroyed selection reads as none; navigating then starts over from firstSelected.
    destroy(bottom->gameObject());
    frames(1);
    EXPECT_EQ(es.currentSelected(), nullptr);
    EXPECT_TRUE(es.navigate(NavDirection::Up));
    EXPECT_EQ(es.currentSelected(), &middle->gameObject());

    es.setEnabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
}

TEST_F(NavigationTest, EachEngineKeepsItsOwnEventSystems) {
    auto& es = object("EventSystem").addComponent<EventSystem>();
    {
        Engine inner(quietConfig());
        EXPECT_EQ(EventSystem::current(), nullptr) << "the outer engine's is not this one's";
        auto& own = inner.createObject("EventSystem").addComponent<EventSystem>();
        EXPECT_EQ(EventSystem::current(), &own);
    }
    EXPECT_EQ(EventSystem::current(), &es) << "back on the outer engine, its own is current again";
}

TEST_F(NavigationTest, WithNothingUsableSelectedTheKeyboardStartsOnTopmostButton) {
    auto& es = object("EventSystem").addComponent<EventSystem>();
    frames(1);
    // The canvas drawn last wins; on it, the last button in hierarchy order.
    foreign->gameObject().transform().parent()->gameObject().getComponent<Canvas>()->sortingOrder = 3;
    EXPECT_TRUE(es.navigate(NavDirection::Down));
    EXPECT_EQ(es.currentSelected(), &foreign->gameObject());
    // Its panel closes: the next key starts over on the other canvas.
    foreign->gameObject().setActive(false);
    EXPECT_TRUE(es.navigate(NavDirection::Down));
    EXPECT_EQ(es.currentSelected(), &side->gameObject());
    // A usable firstSelected still comes first.
    es.firstSelected = Ref<GameObject>(&top->gameObject());
    side->gameObject().setActive(false);
    EXPECT_TRUE(es.navigate(NavDirection::Down));
    EXPECT_EQ(es.currentSelected(), &top->gameObject());
}

TEST_F(NavigationTest, ClicksGoToTheTopmostTargetUnlessAGroupLetsThemThrough) {
    auto& es = object("EventSystem").addComponent<EventSystem>();
    auto* menu = e().findByPath("/Menu")->getComponent<Canvas>();
    int clicks = 0;
    middle->onClick.addListener([&] { ++clicks; });

    EXPECT_EQ(es.click(*menu, {520, 255}), middle);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(es.currentSelected(), &middle->gameObject());
    EXPECT_EQ(es.click(*menu, {10, 10}), nullptr);

    // A veil drawn over the button takes the click; made see-through, it lets it pass.
    auto& veil = element("Veil", e().findByPath("/Menu"), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    veil.addComponent<Image>();
    EXPECT_EQ(es.click(*menu, {520, 255}), nullptr);
    EXPECT_EQ(EventSystem::raycast(*menu, {520, 255}), &veil);
    veil.addComponent<CanvasGroup>().blocksRaycasts = false;
    EXPECT_EQ(es.click(*menu, {520, 255}), middle);
    EXPECT_EQ(clicks, 2);
}

}  // namespace
