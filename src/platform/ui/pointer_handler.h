#pragma once

#include "platform/core/engine.h"
#include "platform/ui/screen_space.h"

namespace engine {

class Canvas;
class Selectable;

// What the pointer is over: the topmost canvas with a raycast target under it.
struct PointerHit {
    Canvas* canvas = nullptr;
    GameObject* object = nullptr;  // what the raycast hit
    Vector2 point;                 // in the canvas's points
};

// One pointer event as a handler sees it, on the canvas the press went down on.
struct PointerEvent {
    Vector2 screenPoint;       // screen pixels, upper left origin, y down
    Vector2 point;             // the same in the press canvas's points
    Canvas* canvas = nullptr;  // the press canvas; null once it is gone
    CanvasMapping mapping;     // that canvas on this screen
    PointerHit hit;            // what is under the pointer now (on down and up; empty on drags)
};

// How a handler took a press.
enum class PointerTake {
    Refused,  // it takes no input right now (a selectable that is not pressable)
    Taken,    // done at once (a text box takes the focus)
    Held,     // held until the pointer comes up (a button, a pedal)
    Dragged,  // held, and follows the pointer while it moves (a slider, the steering wheel)
};

// A component that takes the pointer: the pointer goes to the first live handler on the
// object hit or the nearest object above it (up to its canvas), and the handler that took
// the press keeps it until the pointer comes up or is called off.
class PointerHandler {
public:
    virtual PointerTake pointerDown(const PointerEvent& event) = 0;
    // The pointer moved while this handler holds a press it answered Dragged to.
    virtual void pointerDrag(const PointerEvent& /*event*/) {}
    // The press ends where `event` says; answers the widget that clicked, if any. By
    // default the handler lets go as on pointerCancel.
    virtual Selectable* pointerUp(const PointerEvent& /*event*/) {
        pointerCancel();
        return nullptr;
    }
    // The press is called off (the window lost focus, an ad covered the screen).
    virtual void pointerCancel() {}

protected:
    PointerHandler() = default;
    PointerHandler(const PointerHandler&) = default;
    PointerHandler& operator=(const PointerHandler&) = default;
    ~PointerHandler() = default;
};

}  // namespace engine
