/*
 * Places the slider's fill and handle to match its normalised value; when reversed, 0.3 fills the
 * track from 0.7 to 1 and puts the handle at 0.7.
 */
#include "platform/ui/slider.h"

namespace engine {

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
