/*
 * Turns the dial's value into a needle angle and a whole number to show, with fallbacks for values
 * and limits that are not finite.
 */
#include "platform/ui/speed_dial.h"

#include <algorithm>
#include <cmath>

namespace engine {

float SpeedDial::angleOf(float v) const {
    const float top = std::isfinite(maxValue) && maxValue > 0 ? maxValue : 1.0f;
    const float f = std::isfinite(v) ? std::clamp(v / top, 0.0f, 1.0f) : 0.0f;
    // With maxValue 120, a value of 30 gives f = 0.25 and an angle of -135 + 67.5 = -67.5.
    return -kSweep / 2 + f * kSweep;
}

int SpeedDial::shownValue() const {
    if (!std::isfinite(value) || value <= 0)
        return 0;
    // The cap keeps the rounded number within int.
    return static_cast<int>(std::lround(std::min(value, 1e6f)));
}

void SpeedDial::describe(TypeBuilder<SpeedDial>& t) {
    t.field("value", &SpeedDial::value)
        .field("maxValue", &SpeedDial::maxValue)
        .field("majorStep", &SpeedDial::majorStep)
        .field("minorStep", &SpeedDial::minorStep)
        .field("unit", &SpeedDial::unit)
        .field("gear", &SpeedDial::gear)
        .field("faceColor", &SpeedDial::faceColor)
        .field("scaleColor", &SpeedDial::scaleColor)
        .field("needleColor", &SpeedDial::needleColor);
}

}  // namespace engine
