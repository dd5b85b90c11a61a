/*
 * Checks the rectangles RectTransform yields for anchors, nesting, scale and a missing canvas,
 * against numbers worked out by hand. On each axis the size is the parent's span between the two
 * anchors plus the size field. The element's pivot then goes at the same fraction of that span,
 * shifted by the position. Rectangles are x, y, width and height, with y growing upwards from the
 * lower-left corner.
 */
#include "ui_fixture.h"

using namespace engine;

namespace {

class LayoutTest : public ui_test::UiTest {};

struct Placement {
    const char* name;
    Vector2 anchorMin, anchorMax, pos, size, pivot;
    Rect expected;
};

TEST_F(LayoutTest, AnchorsPlaceAnElementInItsCanvas) {
    // Take the right column: both x anchors are at 1000, so the width is 100 and the centre 1000 -
    // 50 = 950, which puts x at 900. In y the anchors span 500, so the height is 500 - 100 = 400,
    // centred on 250, from 50 up.
    const Placement cases[] = {
        {"centred by default", {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {.5f, .5f}, {450, 200, 100, 100}},
        {"centred and offset", {.5f, .5f}, {.5f, .5f}, {25, -30}, {100, 60}, {.5f, .5f}, {475, 190, 100, 60}},
        {"full stretch", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {.5f, .5f}, {0, 0, 1000, 500}},
        {"stretch with margins", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {.5f, .5f}, {10, 20, 980, 460}},
        {"stretch, pivot at a corner, shifted", {0, 0}, {1, 1}, {5, 5}, {-10, -10}, {0, 0}, {5, 5, 990, 490}},
        {"upper-right corner", {1, 1}, {1, 1}, {-10, -10}, {200, 50}, {1, 1}, {790, 440, 200, 50}},
        {"lower-left corner", {0, 0}, {0, 0}, {30, 40}, {100, 60}, {0, 0}, {30, 40, 100, 60}},
        {"bottom bar", {0, 0}, {1, 0}, {0, 10}, {0, 80}, {.5f, 0}, {0, 10, 1000, 80}},
        {"right column", {1, 0}, {1, 1}, {-50, 0}, {100, -100}, {.5f, .5f}, {900, 50, 100, 400}},
    };
    auto& root = canvas();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = element(c.name, &root, c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
        EXPECT_EQ(screenRect(*g.getComponent<RectTransform>()), c.expected);
    }
}

TEST_F(LayoutTest, NestedElementsUseTheirParentsRectangles) {
    auto& root = canvas();
    // The canvas's own placement fields never move it: it always spans its resolution.
    root.getComponent<RectTransform>()->anchoredPosition = {300, 300};
    auto& panel = element("Panel", &root, {0, 0}, {0, 0}, {100, 100}, {400, 200}, {0, 0});
    // Half takes the right half of Panel, x 300 to 500. Dot is centred in it at (400, 200), so its
    // corner is 25 less each way.
    auto& half = element("Half", &panel, {.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& dot = element("Dot", &half, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 50});
    auto& plain = object("Plain", &half);  // no RectTransform: passes its parent's space through
    auto& inPlain = element("InPlain", &plain, {0, 0}, {1, 1}, {0, 0}, {-20, -20});

    EXPECT_EQ(root.getComponent<RectTransform>()->screenRect(), (Rect{0, 0, 1000, 500}));
    EXPECT_EQ(screenRect(*panel.getComponent<RectTransform>()), (Rect{100, 100, 400, 200}));
    EXPECT_EQ(screenRect(*half.getComponent<RectTransform>()), (Rect{300, 100, 200, 200}));
    EXPECT_EQ(screenRect(*dot.getComponent<RectTransform>()), (Rect{375, 175, 50, 50}));
    EXPECT_EQ(screenRect(*inPlain.getComponent<RectTransform>()), (Rect{310, 110, 180, 180}));
    EXPECT_EQ(canvasOf(dot), root.getComponent<Canvas>());
}

TEST_F(LayoutTest, ScaleShowsInTheDrawnRectangleAndItsHitTest) {
    auto& root = canvas();
    auto& panel = element("Panel", &root, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 200});
    auto& b = element("B", &panel, {1, 1}, {1, 1}, {-50, -50}, {100, 100});
    // B is laid out from (600, 250). Halving about the panel's pivot at (500, 250) brings x 600 to
    // 550, leaves y 250 alone and cuts the size to 50.
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    auto& rt = *b.getComponent<RectTransform>();

    EXPECT_EQ(rt.screenRect(), (Rect{600, 250, 100, 100}));  // layout ignores scale
    EXPECT_EQ(rt.drawRect(), (Rect{550, 250, 50, 50}));      // drawn shrunk towards the panel's pivot
    EXPECT_TRUE(rt.contains({560, 260}));
    EXPECT_FALSE(rt.contains({650, 300}));  // laid out there, but not drawn there
}

TEST_F(LayoutTest, ElementsOutsideAnyCanvasUseTheDefaultResolution) {
    // With full stretch and no margins the element fills the space it is placed in, so its
    // rectangle shows the default resolution directly.
    auto& loose = element("Loose", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    EXPECT_EQ(screenRect(*loose.getComponent<RectTransform>()), (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(canvasOf(loose), nullptr);
}

}  // namespace
