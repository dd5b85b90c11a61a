#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/ui/ui_math.h"

namespace engine {

namespace detail {
void placeAlong(RectTransform& rt, int axis, float from, float to) {
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    (axis == 0 ? rt.anchorMin.x : rt.anchorMin.y) = from;
    (axis == 0 ? rt.anchorMax.x : rt.anchorMax.y) = to;
}
}  // namespace detail

float Slider::constrain(float v) const {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) {
        Engine::current().log().warning(fmt::format("Slider on {}: ignored a value that is not a number", gameObject().path()));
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

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    if (std::fabs(span) < 1e-12f)
        return 0;
    return clamp01((value() - minValue) / span);
}

void Slider::setNormalizedValue(float n) {
    if (std::isnan(n))
        return set(n, true);
    setValue(minValue + (maxValue - minValue) * clamp01(n));
}

void Slider::awake() {
    value_ = constrain(value_);
    updateVisuals();
}

void Slider::updateVisuals() {
    const int axis = detail::axisOf(direction);
    const bool rev = detail::reversed(direction);
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get())
        rev ? detail::placeAlong(*fill, axis, 1 - n, 1) : detail::placeAlong(*fill, axis, 0, n);
    if (RectTransform* handle = handleRect.get()) {
        float at = rev ? 1 - n : n;
        detail::placeAlong(*handle, axis, at, at);
    }
}

}  // namespace engine
