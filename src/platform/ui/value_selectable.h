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

// Where a value may go and how it snaps.
struct ValueRange {
    float from = 0;     // the value at the start of the track
    float to = 1;       // the value at its end (may be below `from`)
    float perUnit = 0;  // above 0: the value snaps to whole multiples of 1 / perUnit

    // Clamped between the two ends (a NaN reads as the lower one), then snapped.
    float constrain(float v) const;
    // 0 at `from`, 1 at `to`, clamped to 0..1; 0 when the range is empty.
    float normalized(float v) const;
    // The value that far along, `n` clamped to 0..1 (not snapped).
    float at(float n) const;
};

// The value logic a slider and a scrollbar share. The scene sets the start value with the
// field "value", which never fires onValueChanged; afterwards every change of the
// (constrained) value does, with the new value as the call's argument, and a NaN is refused
// with a warning. Scripts may set the value whatever `interactable` says; it gates only the
// player's input. A press of the pointer selects the widget and puts the value where the
// pointer is along the track, and the value follows the pointer while it is held.
class ValueSelectable : public Selectable {
public:
    SliderDirection direction = SliderDirection::LeftToRight;
    EventList onValueChanged;

    float value() const { return range().constrain(value_); }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const { return range().normalized(value()); }
    void setNormalizedValue(float n);

    void awake() override;
    PointerTake pointerDown(const PointerEvent& event) override;
    void pointerDrag(const PointerEvent& event) override;

protected:
    virtual ValueRange range() const = 0;
    // The normalised value for the pointer at `t` along the track (0 at its start, 1 at its end).
    virtual float normalizedAtTrack(float t) const { return t; }
    // Places the parts that show the value.
    virtual void updateVisuals() = 0;

    float value_ = 0;

private:
    void set(float v, bool notify);
    bool changing_ = false;
};

}  // namespace engine
