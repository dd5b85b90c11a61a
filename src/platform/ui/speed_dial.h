#pragma once

#include <string>

#include "platform/core/engine.h"

namespace engine {

// A round gauge drawn inside its RectTransform: a needle over a scale of ticks from 0 to
// `maxValue` (a labelled tick every `majorStep`, a small one every `minorStep`), the
// value as a number in the middle with its unit, and a short word under it (the gear).
// The scale sweeps 270 degrees clockwise from lower left to lower right. A disabled dial
// is not drawn.
class SpeedDial : public Behaviour {
public:
    float value = 0;
    float maxValue = 120;
    float majorStep = 20;
    float minorStep = 10;
    std::string unit = "km/h";
    std::string gear;
    Color faceColor{0.05f, 0.07f, 0.1f, 0.8f};
    Color scaleColor = Color::white();
    Color needleColor{1, 0.45f, 0.15f, 1};

    static constexpr float kSweep = 270;  // degrees from 0 to maxValue

    // The needle's direction for a value, in degrees clockwise from straight up: -135 at
    // 0, +135 at maxValue; values off the scale (or not numbers) rest at its ends.
    float angleOf(float v) const;
    // The value shown in the middle: whole, never below 0.
    int shownValue() const;

    static void describe(TypeBuilder<SpeedDial>& t);
};

}  // namespace engine
