#pragma once

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_math.h"

namespace engine {

// A scroll position 0..1 with a handle covering `size` of the track. numberOfSteps > 1
// snaps the value to that many evenly spaced positions. The scene's "value" field sets the
// start position without firing onValueChanged.
class Scrollbar : public Selectable {
public:
    int numberOfSteps = 0;  // 0 (or 1): continuous
    SliderDirection direction = SliderDirection::LeftToRight;
    EventList onValueChanged;
    Ref<RectTransform> handleRect;

    float value() const { return constrain(value_); }
    void setValue(float v);
    void setValueWithoutNotify(float v);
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

private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    float value_ = 0;
    bool changing_ = false;
    float size_ = 0.2f;
};

}  // namespace engine
