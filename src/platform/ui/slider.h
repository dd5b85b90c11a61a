#pragma once

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/value_selectable.h"

namespace engine {

// A value between minValue and maxValue, rounded with wholeNumbers; 0 is the normalised
// value at minValue and 1 at maxValue (0 when the range is empty). The value logic and
// the pointer are ValueSelectable's.
class Slider : public ValueSelectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Optional parts the slider keeps placed to show its value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    static void describe(TypeBuilder<Slider>& t) {
        t.field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .field("value", &Slider::value_)
            .field("direction", &Slider::direction)
            .field("onValueChanged", &Slider::onValueChanged)
            .field("fillRect", &Slider::fillRect)
            .field("handleRect", &Slider::handleRect)
            .method("setValue", &Slider::setValue)
            .method("setValueWithoutNotify", &Slider::setValueWithoutNotify)
            .method("setNormalizedValue", &Slider::setNormalizedValue);
    }

protected:
    ValueRange range() const override { return {minValue, maxValue, wholeNumbers ? 1.0f : 0.0f}; }
    void updateVisuals() override;
};

}  // namespace engine
