// The pointer on the canvases: which handler a press goes to and what it hears after.
#include "platform/ui/pointer.h"

#include <string>
#include <vector>

#include "ui_fixture.h"

using namespace engine;

namespace {

// A control of the test's own that takes the pointer and notes what it heard.
class Grip : public Behaviour, public PointerHandler {
public:
    PointerTake answer = PointerTake::Dragged;
    std::vector<std::string> heard;

    PointerTake pointerDown(const PointerEvent& e) override {
        heard.push_back("down " + formatFloat(e.point.x));
        return answer;
    }
    void pointerDrag(const PointerEvent& e) override { heard.push_back("drag " + formatFloat(e.point.x)); }
    Selectable* pointerUp(const PointerEvent& e) override {
        heard.push_back(std::string("up ") + (e.hit.object ? e.hit.object->name : "nothing"));
        return nullptr;
    }
    void pointerCancel() override { heard.push_back("cancel"); }

    static void describe(TypeBuilder<Grip>&) {}
};

class PointerDispatchTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        Registry::global().add<Grip>("PointerTestGrip");
        UiTest::SetUp();
        root = &canvas("Menu");
    }
    // The 1000x500 canvas on a 2000x1000 screen: twice as large, same origin.
    static constexpr Vector2 kScreen{2000, 1000};
    static Vector2 screenOf(Vector2 canvasPoint) { return {canvasPoint.x * 2, (500 - canvasPoint.y) * 2}; }
    Pointer::Press down(Vector2 at) { return pointer.down(e(), screenOf(at), kScreen); }
    void move(Vector2 at) { pointer.move(e(), screenOf(at), kScreen); }
    Selectable* up(Vector2 at) { return pointer.up(e(), screenOf(at), kScreen); }

    GameObject* root = nullptr;
    Pointer pointer;
};

TEST_F(PointerDispatchTest, APressGoesToTheFirstLiveHandlerAtOrAboveTheHitAndHearsWhatItsAnswerAsksFor) {
    struct Case {
        const char* name;
        PointerTake answer;
        std::vector<std::string> heard;  // after down at x 480, a move to x 520 and up there
        bool refused;
    };
    const Case cases[] = {
        {"dragged", PointerTake::Dragged, {"down 480", "drag 520", "up Label"}, false},
        {"held", PointerTake::Held, {"down 480", "up Label"}, false},
        {"taken at once", PointerTake::Taken, {"down 480"}, false},
        {"refused", PointerTake::Refused, {"down 480"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A panel that takes the pointer, a label on it that does not, and on the label a
        // handler that is switched off.
        auto& panel = element("Panel", root, {0, 0}, {0, 0}, {500, 250}, {300, 200});
        auto& grip = panel.addComponent<Grip>();
        grip.answer = c.answer;
        auto& label = element("Label", &panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        label.addComponent<Image>();
        label.addComponent<Grip>().setEnabled(false);

        Pointer::Press p = down({480, 250});
        EXPECT_EQ(p.hit.object, &label);
        EXPECT_EQ(p.taker, &panel);
        EXPECT_EQ(p.refused, c.refused);
        move({520, 250});
        EXPECT_EQ(up({520, 250}), nullptr);
        EXPECT_EQ(grip.heard, c.heard);
        destroy(panel);
        frames(1);
    }
}

TEST_F(PointerDispatchTest, AHeldPressIsCalledOffByReleaseAllOrByTheNextPress) {
    auto& g = element("Grip", root, {0, 0}, {0, 0}, {500, 250}, {300, 200});
    auto& grip = g.addComponent<Grip>();
    g.addComponent<Image>();
    down({500, 250});
    pointer.releaseAll();
    move({510, 250});  // nothing is held any more: no drag
    EXPECT_EQ(up({510, 250}), nullptr);
    EXPECT_EQ(grip.heard, (std::vector<std::string>{"down 500", "cancel"}));

    grip.heard.clear();
    down({500, 250});
    down({600, 250});  // a pointer holds one press at a time
    up({600, 250});
    EXPECT_EQ(grip.heard, (std::vector<std::string>{"down 500", "cancel", "down 600", "up Grip"}));

    // A handler destroyed while held hears nothing more, and nothing breaks.
    grip.heard.clear();
    down({500, 250});
    destroy(g);
    frames(1);
    move({510, 250});
    EXPECT_EQ(up({510, 250}), nullptr);
    pointer.releaseAll();
}

struct TrackCase {
    const char* name;
    bool scrollbar;
    SliderDirection direction;
    float minValue, maxValue;  // sliders
    bool wholeNumbers;         // sliders
    float size;                // scrollbars
    int steps;                 // scrollbars
    float along;               // the press, along the track from its left or bottom end, 0..1
    float dragTo;              // then the drag
    std::vector<float> fired;
};

// The track is 400 points long, at x 300..700 (or y 50..450 upright).
TEST_F(PointerDispatchTest, SlidersAndScrollbarsFollowThePointerAlongTheirTrack) {
    using D = SliderDirection;
    const TrackCase cases[] = {
        {"slider, whole numbers", false, D::LeftToRight, 0, 10, true, 0, 0, 0.25f, 0.8f, {3, 8}},
        {"slider, right to left", false, D::RightToLeft, 0, 1, false, 0, 0, 0.25f, 1.2f, {0.75f, 0}},
        {"slider upright, its own range", false, D::BottomToTop, -4, 4, false, 0, 0, 0.75f, -0.5f, {2, -4}},
        {"slider, top to bottom", false, D::TopToBottom, 0, 1, false, 0, 0, 0.25f, 0.5f, {0.75f, 0.5f}},
        {"scrollbar, the handle held by its centre", true, D::LeftToRight, 0, 0, false, 0.2f, 0, 0.5f, 0.05f, {0.5f, 0}},
        {"scrollbar, a move inside one step fires nothing", true, D::LeftToRight, 0, 0, false, 0.2f, 5, 0.25f, 0.275f, {0.25f}},
        {"scrollbar as long as its track", true, D::LeftToRight, 0, 0, false, 1, 0, 0.9f, 0.1f, {}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool upright = c.direction == D::BottomToTop || c.direction == D::TopToBottom;
        auto& g = element("Track", root, {0, 0}, {0, 0}, {500, 250}, upright ? Vector2{40, 400} : Vector2{400, 40});
        ValueSelectable* widget = nullptr;
        if (c.scrollbar) {
            auto& bar = g.addComponent<Scrollbar>();
            bar.setSize(c.size);
            bar.numberOfSteps = c.steps;
            widget = &bar;
        } else {
            auto& slider = g.addComponent<Slider>();
            slider.minValue = c.minValue;
            slider.maxValue = c.maxValue;
            slider.wholeNumbers = c.wholeNumbers;
            widget = &slider;
        }
        widget->direction = c.direction;
        widget->setValueWithoutNotify(c.scrollbar ? 0.0f : c.minValue + (c.maxValue - c.minValue) * 0.5f);
        std::vector<float> fired;
        widget->onValueChanged.addListener([&](const Arg& a) { fired.push_back(std::get<float>(a)); });
        auto at = [&](float t) { return upright ? Vector2{500, 50 + 400 * t} : Vector2{300 + 400 * t, 250}; };

        Pointer::Press p = down(at(c.along));
        EXPECT_EQ(p.taker, &g);
        EXPECT_EQ(pointer.held(), widget);
        move(at(c.dragTo));
        EXPECT_EQ(up(at(c.dragTo)), nullptr);
        move(at(c.along));  // let go, the widget no longer follows
        ASSERT_EQ(fired.size(), c.fired.size());
        for (std::size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], c.fired[i], 1e-5f) << "change " << i;

        // While it takes no input, the press is refused and the value stays.
        widget->interactable = false;
        fired.clear();
        EXPECT_TRUE(down(at(c.dragTo == 0 ? 1.0f : 0.0f)).refused);
        EXPECT_EQ(pointer.held(), nullptr);
        EXPECT_TRUE(fired.empty());
        up({0, 0});
        destroy(g);
        frames(1);
    }
}

}  // namespace
