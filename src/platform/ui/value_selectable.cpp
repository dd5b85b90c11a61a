/*
 * Turns pointer positions and script calls into a constrained value shared by slider-like widgets.
 * A press or drag becomes a track fraction, normalizedAtTrack() lets the widget adjust it, and
 * ValueRange maps it to a value. Every setter ends in set(), which stores, redraws and then
 * perhaps fires the event.
 */
#include "platform/ui/value_selectable.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/ui/ui_math.h"

namespace engine {

namespace detail {
// Both axes are first stretched over the whole parent, then one is narrowed: axis 0 with 0.25 and
// 0.75 gives anchors (0.25, 0) to (0.75, 1).
void placeAlong(RectTransform& rt, int axis, float from, float to) {
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    (axis == 0 ? rt.anchorMin.x : rt.anchorMin.y) = from;
    (axis == 0 ? rt.anchorMax.x : rt.anchorMax.y) = to;
}
}  // namespace detail

float ValueRange::constrain(float v) const {
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    if (!(v > lo))
        v = lo;
    else if (v > hi)
        v = hi;
    // With perUnit 4, a value of 0.6 becomes 2.4, rounds to 2 and comes back as 0.5.
    return perUnit > 0 ? std::round(v * perUnit) / perUnit : v;
}

float ValueRange::normalized(float v) const {
    const float span = to - from;
    // An empty range would divide by zero below.
    if (std::fabs(span) < 1e-12f)
        return 0;
    return clamp01((v - from) / span);
}

float ValueRange::at(float n) const {
    return from + (to - from) * clamp01(n);
}

void ValueSelectable::set(float v, bool notify) {
    if (std::isnan(v)) {
        Engine::current().log().warning(
            fmt::format("{} on {}: ignored a value that is not a number", typeName(), gameObject().path()));
        return;
    }
    // The old value is read through the current range, so a stored 5 in a range now ending at 3
    // counts as 3, and setting 4 fires nothing.
    const float before = value();
    value_ = range().constrain(v);
    updateVisuals();
    if (notify && value_ != before) {
        Arg a{value_};
        fire(onValueChanged, &a, "onValueChanged", changing_);
    }
}

void ValueSelectable::setValue(float v) {
    set(v, true);
}

void ValueSelectable::setValueWithoutNotify(float v) {
    set(v, false);
}

void ValueSelectable::setNormalizedValue(float n) {
    // at() would clamp a NaN to 0 and so move the value to the start; passing it straight on lets
    // set() refuse it.
    if (std::isnan(n))
        return set(n, true);
    setValue(range().at(n));
}

void ValueSelectable::awake() {
    value_ = range().constrain(value_);
    updateVisuals();
}

PointerTake ValueSelectable::pointerDown(const PointerEvent& event) {
    const PointerTake take = Selectable::pointerDown(event);
    if (take != PointerTake::Taken)
        return take;
    // The press counts as the first drag step, so the value moves before the pointer does.
    pointerDrag(event);
    return PointerTake::Dragged;
}

void ValueSelectable::pointerDrag(const PointerEvent& event) {
    if (!event.canvas || !isPressable())
        return;
    Rect r = rect();
    if (auto* rt = getComponent<RectTransform>())
        r = rt->drawRect();
    const Vector2 p = event.point;
    // A point at 150 on a track starting at 100 and 200 wide gives 0.25, or 0.75 once reversed;
    // the minimum size avoids dividing by zero.
    float t = detail::axisOf(direction) == 0 ? (p.x - r.x) / std::max(r.width, 1e-3f) : (p.y - r.y) / std::max(r.height, 1e-3f);
    t = std::clamp(t, 0.0f, 1.0f);
    if (detail::reversed(direction))
        t = 1 - t;
    const float n = normalizedAtTrack(t);
    if (Engine* e = Engine::currentOrNull())
        e->guard(this, "onValueChanged", [&] { setNormalizedValue(n); });
}

}  // namespace engine
