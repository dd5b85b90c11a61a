/*
 * Places a scrollbar's handle from its value and size, and back again.
 */
#include "platform/ui/scrollbar.h"

#include <algorithm>

namespace engine {

void Scrollbar::setSize(float s) {
    size_ = clamp01(s);
    updateVisuals();
}

void Scrollbar::awake() {
    size_ = clamp01(size_);
    ValueSelectable::awake();
}

// Inverts the unreversed placement for a handle centred at t: with size 0.2, t = 0.3 gives (0.3 -
// 0.1) / 0.8 = 0.25. A full-size handle has no travel, hence 0.
float Scrollbar::normalizedAtTrack(float t) const {
    const float s = size();
    return s < 1 ? std::clamp((t - s * 0.5f) / (1 - s), 0.0f, 1.0f) : 0.0f;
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
