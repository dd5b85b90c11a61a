// The speed gauge's needle and number for the values a bus can report.
#include "platform/ui/speed_dial.h"

#include <cmath>
#include <limits>

#include "ui_fixture.h"

namespace {

class SpeedDialTest : public ui_test::UiTest {};

TEST_F(SpeedDialTest, TheNeedleSweepsTheScaleAndRestsAtItsEndsOffIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float maxValue, value;
        float angle;
        int shown;
    };
    // The angle is -135 + 270 * value / maxValue, held between -135 and 135: 30 of 120 gives -135
    // + 67.5 = -67.5. The number is not held to the scale, so 150 shows as 150 with the needle at
    // 135, while negative, NaN and infinite values show 0 at the lower end.
    const Case cases[] = {
        {"standing", 120, 0, -135, 0},
        {"half way", 120, 60, 0, 60},
        {"a quarter", 120, 30, -67.5f, 30},
        {"top of the scale", 120, 120, 135, 120},
        {"faster than the scale", 120, 150, 135, 150},
        {"rounded to whole km/h", 120, 41.6f, -135 + 270 * 41.6f / 120, 42},
        {"below zero", 120, -5, -135, 0},
        {"not a number", 120, nan, -135, 0},
        {"infinite", 120, inf, -135, 0},
        {"a scale of nothing", 0, 10, 135, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SpeedDial& d = object(c.name).addComponent<engine::SpeedDial>();
        d.maxValue = c.maxValue;
        d.value = c.value;
        // angleOf works on the value passed in, shownValue on the one stored in the dial, so both
        // fields are set first.
        EXPECT_NEAR(d.angleOf(d.value), c.angle, 1e-3f);
        EXPECT_EQ(d.shownValue(), c.shown);
    }
}

}  // namespace
