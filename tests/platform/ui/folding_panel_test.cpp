// A panel of rarely used buttons that folds away and opens again, its buttons kept active.
#include "platform/ui/folding_panel.h"

#include "platform/ui/pointer.h"

#include "ui_fixture.h"

using namespace engine;

namespace {

class FoldingPanelTest : public ui_test::UiTest {};

TEST_F(FoldingPanelTest, AFoldedPanelShowsAndTakesNothingButKeepsItsObjectsActive) {
    auto& root = canvas("Game");
    auto& panel = element("More", &root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& fold = panel.addComponent<FoldingPanel>();
    Button& inside = buttonAt(panel, "ABS", {500, 250});
    inside.gameObject().addComponent<Image>();
    // The screen is as large as the canvas, so the button's centre needs no scaling, and (500,
    // 250) is the middle whichever way y runs.
    const Vector2 screen{1000, 500}, at{500, 250};
    struct Step {
        const char* name;
        int toggles;
        bool open;
    };
    // The same panel is used throughout, so each step's toggles add to the state left by the one
    // before: none, one and one give folded, open, folded.
    for (const Step& s : {Step{"folded from the start", 0, false}, Step{"opened", 1, true}, Step{"folded again", 1, false}}) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < s.toggles; ++i) fold.toggle();
        EXPECT_EQ(fold.open, s.open);
        EXPECT_EQ(groupAlpha(inside.gameObject()), s.open ? 1.0f : 0.0f);
        EXPECT_EQ(inside.isPressable(), s.open);
        EXPECT_EQ(Pointer::hitTest(e(), at, screen).object, s.open ? &inside.gameObject() : nullptr);
        EXPECT_TRUE(inside.gameObject().activeInHierarchy());
    }
    // Unlike toggle, this names the wanted state, so the result does not depend on how the loop
    // left the panel.
    fold.setOpen(true);
    EXPECT_TRUE(inside.isPressable());
}

}  // namespace
