/*
 * Checks when pressing a Button runs its onClick calls, and what happens when those calls fail,
 * turn the button off or lead back into the same widget. The table case builds a fresh canvas,
 * panel and button for each row, lets the row change them, and then requires isPressable, the
 * result of press and the click count to agree. Two cases load scenes whose events name a target
 * and a method, and read the outcome from a UiTestRecorder and the log. The last one calls press
 * through the type information and checks the tint.
 */
#include <functional>

#include "ui_fixture.h"

using namespace engine;

namespace {

class ButtonTest : public ui_test::UiTest {};

// setUp gets the canvas object, the panel under it and the button under the panel, so a row can
// put a CanvasGroup at any of the three levels.
struct PressCase {
    const char* name;
    std::function<void(GameObject& root, GameObject& panel, Button& button)> setUp;
    bool pressable;
};

// The defaults permit everything, so a row passes false only for what it wants blocked. The group
// is returned so that a row can also switch it off.
CanvasGroup& group(GameObject& g, bool interactable = true, bool blocks = true, bool ignoreParents = false) {
    auto& cg = g.addComponent<CanvasGroup>();
    cg.interactable = interactable;
    cg.blocksRaycasts = blocks;
    cg.ignoreParentGroups = ignoreParents;
    return cg;
}

TEST_F(ButtonTest, PressOnlyRunsWhenTheButtonIsPressable) {
    const PressCase cases[] = {
        {"plain button", [](GameObject&, GameObject&, Button&) {}, true},
        {"inactive ancestor", [](GameObject&, GameObject& panel, Button&) { panel.setActive(false); }, false},
        {"inactive itself", [](GameObject&, GameObject&, Button& b) { b.gameObject().setActive(false); }, false},
        {"disabled button", [](GameObject&, GameObject&, Button& b) { b.setEnabled(false); }, false},
        {"not interactable", [](GameObject&, GameObject&, Button& b) { b.interactable = false; }, false},
        {"group not interactable", [](GameObject& root, GameObject&, Button&) { group(root, false); }, false},
        {"group not blocking raycasts", [](GameObject&, GameObject& panel, Button&) { group(panel, true, false); }, false},
        {"group on the button itself", [](GameObject&, GameObject&, Button& b) { group(b.gameObject(), false); }, false},
        {"open groups",
         [](GameObject& root, GameObject& panel, Button&) {
             group(root);
             group(panel);
         },
         true},
        {"disabled group counts for nothing",
         [](GameObject& root, GameObject&, Button&) { group(root, false).setEnabled(false); }, true},
        {"ignoreParentGroups shuts out the groups above",
         [](GameObject& root, GameObject& panel, Button&) {
             // The root group forbids input, but the panel's group ends the climb from the button
             // before the root is asked.
             group(root, false);
             group(panel, true, true, true);
         },
         true},
        {"a group that ignores its parents still counts itself",
         [](GameObject& root, GameObject& panel, Button&) {
             group(root);
             // The ignoring group cuts off what lies above it, not its own settings: interactable
             // is false here, so the button is blocked.
             group(panel, false, true, true);
         },
         false},
        {"groups below the ignoring one still count",
         [](GameObject& root, GameObject& panel, Button& b) {
             group(root);
             group(panel, true, true, true);
             // The button's own group lies below the panel's, so it still counts, and not blocking
             // raycasts is enough to make the button unpressable.
             group(b.gameObject(), true, false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& root = canvas();
        auto& panel = element("Panel", &root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        Button& b = buttonAt(panel, "Button", {500, 250});
        int clicks = 0;
        b.onClick.addListener([&] { ++clicks; });
        c.setUp(root, panel, b);

        EXPECT_EQ(b.isPressable(), c.pressable);
        EXPECT_EQ(b.press(), c.pressable);
        EXPECT_EQ(clicks, c.pressable ? 1 : 0);
        // The row's canvas is destroyed and a frame run before the next row builds its own, so
        // groups from one row do not carry over.
        destroy(root);
        frames(1);
    }
}

TEST_F(ButtonTest, PressRunsEveryCallInOrderAndAFaultDoesNotStopTheRest) {
    // A target is "#id:Component", or "#id" alone for a call on the object itself, as with
    // SetActive. Ids serve these references, while findByPath goes by the names.
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"c","name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}]},
        {"id":"r","name":"Rec","components":[{"type":"UiTestRecorder"}]},
        {"id":"p","name":"Panel","parent":"c","components":[{"type":"RectTransform"}]},
        {"id":"b","name":"Go","parent":"c","components":[{"type":"RectTransform"},{"type":"Button","onClick":[
            {"target":"#r:UiTestRecorder","method":"record","arg":"first"},
            {"target":"#r:UiTestRecorder","method":"boom"},
            {"target":"#r:UiTestRecorder","method":"record","arg":"second"},
            {"target":"#p","method":"SetActive","arg":false},
            {"target":"#b:Button","method":"setInteractable","arg":false}]}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* b = e().findByPath("/Canvas/Go")->getComponent<Button>();
    auto* rec = e().findByPath("/Rec")->getComponent<ui_test::Recorder>();

    // The press counts as done even though one of its calls fails. That call, boom, sits between
    // the two records, so "second" in the list shows that the rest still ran.
    EXPECT_TRUE(b->press());
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_TRUE(e().log().contains("boom"));
    EXPECT_FALSE(e().findByPath("/Canvas/Panel")->activeSelf());
    // The last call turned the button off, so a second press does nothing.
    EXPECT_FALSE(b->press());
    EXPECT_EQ(rec->calls.size(), 2u);
}

TEST_F(ButtonTest, EventsWiredInALoopStopInsteadOfRecursing) {
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"r","name":"Rec","components":[{"type":"UiTestRecorder"}]},
        {"id":"b","name":"Again","components":[{"type":"Button","onClick":[
            {"target":"#b:Button","method":"press"},
            {"target":"#r:UiTestRecorder","method":"record","arg":"clicked"}]}]},
        {"id":"s","name":"Jumpy","components":[{"type":"Slider","onValueChanged":[
            {"target":"#s:Slider","method":"setValue","arg":0.2},
            {"target":"#s:Slider","method":"setValue","arg":0.8},
            {"target":"#r:UiTestRecorder","method":"recordFloat"}]}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* rec = e().findByPath("/Rec")->getComponent<ui_test::Recorder>();

    // The first call presses the button again while its event is still running. That inner press
    // is dropped, the next call goes on, and "clicked" is recorded once.
    EXPECT_TRUE(e().findByPath("/Again")->getComponent<Button>()->press());
    auto* s = e().findByPath("/Jumpy")->getComponent<Slider>();
    // Setting 0.5 raises the event, whose calls then set 0.2 and 0.8 without raising it again. The
    // recorder runs last yet gets 0.5, the value the event was raised with, not the current 0.8.
    s->setValue(0.5f);
    // The inner calls still set the value; only their events are skipped.
    EXPECT_FLOAT_EQ(s->value(), 0.8f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"clicked", "f0.5"}));
    EXPECT_EQ(e().log().errorCount(), 0u);
    EXPECT_TRUE(e().log().contains("came back into the same widget"));
}

TEST_F(ButtonTest, PressIsABoundCallAndTheTintFollowsPressability) {
    auto& root = canvas();
    Button& b = buttonAt(root, "B", {500, 250});
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    // Looks the method up by its registered name; the assertion ends the test before a null result
    // could be used.
    const MethodInfo* press = b.typeInfo()->findMethod("press");
    ASSERT_NE(press, nullptr);
    press->call(b, Arg{});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.tint(), b.normalColor);
    b.interactable = false;
    // No frame runs after the change, so tint() must answer from the button's present state.
    EXPECT_EQ(b.tint(), b.disabledColor);
}

}  // namespace
