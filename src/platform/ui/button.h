#pragma once

#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"

namespace engine {

// A clickable button. Front ends and the scenario runner click it through press().
class Button : public Selectable {
public:
    EventList onClick;
    Ref<Image> targetGraphic;  // optional; what the front end tints

    // Runs every call of onClick in order, each under the fault guard, and answers true;
    // when the button is not pressable (or its clicks call back into press()) nothing runs
    // and the answer is false.
    bool press();

    static void describe(TypeBuilder<Button>& t) {
        t.field("onClick", &Button::onClick).field("targetGraphic", &Button::targetGraphic).method("press", &Button::press);
    }

private:
    bool clicking_ = false;
};

}  // namespace engine
