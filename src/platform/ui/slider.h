#pragma once

#include <span>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace engine {

// Which way a slider or scrollbar grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline std::span<const std::string_view> enumNames(SliderDirection) {
    static constexpr std::string_view names[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
    return names;
}

namespace detail {
inline int axisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
inline bool reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
// Spans the parent on the cross axis and [from, to] along `axis`.
void placeAlong(RectTransform& rt, int axis, float from, float to);
}  // namespace detail

// A value between minValue and maxValue. The scene sets the start value with the field
// "value", which never fires onValueChanged; afterwards every change of value does, with
// the new value as the call's argument. Scripts may set the value whatever `interactable`
// says; it gates only the player's input (front ends check isPressable() first).
class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    EventList onValueChanged;
    // Optional parts the slider keeps placed to show its value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float value() const { return constrain(value_); }
    // Clamped to the range (and rounded with wholeNumbers); fires onValueChanged when
    // the value changes. A NaN is refused with a warning.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void awake() override;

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

private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    float value_ = 0;
    bool changing_ = false;
};

}  // namespace engine
