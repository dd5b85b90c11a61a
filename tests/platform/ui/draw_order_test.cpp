// The canvases a screen shows, bottom first, from the engine's list of live canvases.
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/ui/screen_space.h"

#include "ui_fixture.h"

using namespace engine;

namespace {

class DrawOrderTest : public ui_test::UiTest {
protected:
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (Canvas* c : canvasesInDrawOrder(e())) names.push_back(c->gameObject().name);
        return names;
    }
    Canvas& canvasOn(GameObject& g, int sorting) {
        auto& c = g.addComponent<Canvas>();
        c.sortingOrder = sorting;
        if (!g.getComponent<RectTransform>())
            g.addComponent<RectTransform>();
        return c;
    }
};

TEST_F(DrawOrderTest, OuterLiveCanvasesComeBySortingOrderThenHierarchyWhateverOrderTheyCameAliveIn) {
    using Names = std::vector<std::string>;
    // Roots A, B, C in this order; canvases switched on in another order.
    auto& a = object("A");
    auto& b = object("B");
    auto& c = object("C");
    auto& holder = object("Holder", &c);  // a canvas under a plain object
    canvasOn(c, 0);
    auto& inner = object("Inner", &c);
    canvasOn(inner, 9);  // nested: drawn with its outer canvas, not on its own
    canvasOn(b, 5);
    canvasOn(a, 0);
    auto& held = object("Held", &holder);
    canvasOn(held, 0);
    // C holds Held, so Held is nested under C's canvas.
    EXPECT_EQ(order(), (Names{"A", "C", "B"}));

    // Moved out from under C to a later root, Held is an outer canvas of its own.
    auto& d = object("D");
    held.transform().setParent(&d.transform());
    EXPECT_EQ(order(), (Names{"A", "C", "Held", "B"}));

    // Switched off, deactivated or destroyed canvases are not drawn; back on, they are,
    // in their hierarchy place however late they came back.
    a.getComponent<Canvas>()->setEnabled(false);
    c.setActive(false);
    EXPECT_EQ(order(), (Names{"Held", "B"}));
    destroy(b);
    frames(1);
    EXPECT_EQ(order(), (Names{"Held"}));
    c.setActive(true);
    a.getComponent<Canvas>()->setEnabled(true);
    EXPECT_EQ(order(), (Names{"A", "C", "Held"}));
}

}  // namespace
