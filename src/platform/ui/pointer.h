#pragma once

#include "platform/core/engine.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/screen_space.h"
#include "platform/ui/selectable.h"

namespace engine {

class Canvas;

// The mouse or a finger on the screen, as every front end hands it to the game: points in
// screen pixels (upper left origin, y down) of a screen of the given size. Presses go to
// the canvas drawn on top that has something there, to the first live PointerHandler on
// the object hit or the nearest one above it: a button clicks when the pointer comes up
// over it, a slider or scrollbar follows the pointer while held, and so do the controls
// that take the pointer the same way.
class Pointer {
public:
    using Hit = PointerHit;
    // What a press went to.
    struct Press {
        Hit hit;
        GameObject* taker = nullptr;  // the widget or control that took it, if any
        bool refused = false;         // a selectable that takes no input right now
        bool revealed = false;        // it only brought the hidden touch controls back
    };

    // The topmost canvas object under the point, or none.
    static Hit hitTest(Engine& engine, Vector2 screenPoint, Vector2 screenSize);

    // A new press first calls off one still held. It notes the pointer as the device in
    // use; while the touch controls hide (touch_only.h), a press where one of them stands
    // only brings them back.
    Press down(Engine& engine, Vector2 screenPoint, Vector2 screenSize);
    void move(Engine& engine, Vector2 screenPoint, Vector2 screenSize);
    // Ends the press; a button pressed and still under the pointer clicks. Answers the
    // button that clicked, or null.
    Selectable* up(Engine& engine, Vector2 screenPoint, Vector2 screenSize);
    // Lets go of everything held (the window lost focus, an ad covered the screen).
    void releaseAll();

    const Selectable* hovered() const { return hovered_.get(); }
    // The widget held down: a button before its click, or a slider or scrollbar dragged.
    const Selectable* held() const;

private:
    PointerEvent eventAt(Vector2 screenPoint, Vector2 screenSize) const;

    Ref<Selectable> hovered_;
    Ref<Behaviour> held_;  // the handler that took the press and keeps it
    Ref<Canvas> pressedCanvas_;
    bool drags_ = false;  // held_ follows the pointer
};

// The screen point at the centre of a canvas object's rectangle, on a screen of that size;
// false when the object is on no canvas or has no rectangle.
bool screenPointOf(const GameObject& object, Vector2 screenSize, Vector2& point);

}  // namespace engine
