#include "platform/ui/scrollbar.h"

#include <cmath>

#include <fmt/format.h>

namespace engine {

float Scrollbar::constrain(float v) const {
    v = clamp01(v);
    if (numberOfSteps > 1) {
        float steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::set(float v, bool notify) {
    if (std::isnan(v)) {
        Engine::current().log().warning(
            fmt::format("Scrollbar on {}: ignored a value that is not a number", gameObject().path()));
        return;
    }
    float before = value();
    value_ = constrain(v);
    updateVisuals();
    if (notify && value_ != before) {
        Arg a{value_};
        fire(onValueChanged, &a, "onValueChanged", changing_);
    }
}

void Scrollbar::setValue(float v) {
    set(v, true);
}
void Scrollbar::setValueWithoutNotify(float v) {
    set(v, false);
}

void Scrollbar::setSize(float s) {
    size_ = clamp01(s);
    updateVisuals();
}

void Scrollbar::awake() {
    value_ = constrain(value_);
    size_ = clamp01(size_);
    updateVisuals();
}

void Scrollbar::updateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle)
        return;
    const float s = size();
    float from = value() * (1 - s);
    if (detail::reversed(direction))
        from = 1 - from - s;
    detail::placeAlong(*handle, detail::axisOf(direction), from, from + s);
}

}  // namespace engine
