#pragma once

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_math.h"
#include "platform/ui/value_selectable.h"

namespace engine {

// A scroll position 0..1 with a handle covering `size` of the track. numberOfSteps > 1
// snaps the value to that many evenly spaced positions. The value logic and the pointer
// are ValueSelectable's; the pointer holds the handle by its centre.
class Scrollbar : public ValueSelectable {
public:
    int numberOfSteps = 0;  // 0 (or 1): continuous
    Ref<RectTransform> handleRect;

    float size() const { return clamp01(size_); }
    void setSize(float s);

    void awake() override;

    static void describe(TypeBuilder<Scrollbar>& t) {
        t.field("value", &Scrollbar::value_)
            .field("size", &Scrollbar::size_)
            .field("numberOfSteps", &Scrollbar::numberOfSteps)
            .field("direction", &Scrollbar::direction)
            .field("onValueChanged", &Scrollbar::onValueChanged)
            .field("handleRect", &Scrollbar::handleRect)
            .method("setValue", &Scrollbar::setValue)
            .method("setValueWithoutNotify", &Scrollbar::setValueWithoutNotify)
            .method("setSize", &Scrollbar::setSize);
    }

protected:
    ValueRange range() const override { return {0, 1, numberOfSteps > 1 ? static_cast<float>(numberOfSteps - 1) : 0.0f}; }
    float normalizedAtTrack(float t) const override;
    void updateVisuals() override;

private:
    float size_ = 0.2f;
};

}  // namespace engine
