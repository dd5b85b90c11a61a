#pragma once

#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"

namespace engine {

// A clickable button. Front ends and the scenario runner click it through press(); the
// pointer holds it down and it clicks when the pointer comes up over it.
class Button : public Selectable {
public:
    EventList onClick;
    Ref<Image> targetGraphic;  // optional; what the front end tints

    // Runs every call of onClick in order, each under the fault guard, and answers true;
    // when the button is not pressable (or its clicks call back into press()) nothing runs
    // and the answer is false.
    bool press();

    PointerTake pointerDown(const PointerEvent& event) override;
    Selectable* pointerUp(const PointerEvent& event) override;

    static void describe(TypeBuilder<Button>& t) {
        t.field("onClick", &Button::onClick).field("targetGraphic", &Button::targetGraphic).method("press", &Button::press);
    }

private:
    bool clicking_ = false;
};

}  // namespace engine
