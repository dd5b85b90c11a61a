/*
 * Turns pointer and direct presses into onClick calls. A pointer release goes through the current
 * event system when it can, otherwise straight to press.
 */
#include "platform/ui/button.h"

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace engine {

bool Button::press() {
    if (!isPressable())
        return false;
    return fire(onClick, nullptr, "onClick", clicking_);
}

PointerTake Button::pointerDown(const PointerEvent& event) {
    const PointerTake take = Selectable::pointerDown(event);
    return take == PointerTake::Taken ? PointerTake::Held : take;
}

Selectable* Button::pointerUp(const PointerEvent& event) {
    if (!event.canvas)
        return nullptr;
    // A click counts where it ends on the same button, as players expect.
    bool over = false;
    // The hit may be a child such as a label, so its parents are searched for this button.
    for (const Transform* t = event.hit.object ? &event.hit.object->transform() : nullptr; t && !over; t = t->parent())
        over = &t->gameObject() == &gameObject();
    if (!over)
        return nullptr;
    // click also selects the widget it finds, which press alone does not.
    if (EventSystem* es = EventSystem::current(); es && event.hit.canvas == event.canvas)
        return es->click(*event.canvas, event.hit.point);
    return press() ? this : nullptr;
}

}  // namespace engine
