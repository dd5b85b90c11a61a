#pragma once

#include "platform/core/engine.h"
#include "platform/ui/screen_space.h"
#include "platform/ui/selectable.h"

namespace engine {

class Canvas;
class HoldControl;
class SteeringWheelControl;

// The mouse or a finger on the screen, as every front end hands it to the game: points in
// screen pixels (upper left origin, y down) of a screen of the given size. Presses go to
// the canvas drawn on top that has something there: a press-and-hold driving control, the
// steering wheel, or the nearest selectable at or above what was hit; a button clicks when
// the pointer comes up over it, a slider or scrollbar follows the pointer while held.
class Pointer {
public:
    struct Hit {
        Canvas* canvas = nullptr;
        GameObject* object = nullptr;  // what the raycast hit
        Vector2 point;                 // in the canvas's points
    };
    // What a press went to.
    struct Press {
        Hit hit;
        GameObject* taker = nullptr;  // the widget or control that took it, if any
        bool refused = false;         // a selectable that takes no input right now
    };

    // The topmost canvas object under the point, or none.
    static Hit hitTest(Engine& engine, Vector2 screenPoint, Vector2 screenSize);

    Press down(Engine& engine, Vector2 screenPoint, Vector2 screenSize);
    void move(Engine& engine, Vector2 screenPoint, Vector2 screenSize);
    // Ends the press; a button pressed and still under the pointer clicks. Answers the
    // button that clicked, or null.
    Selectable* up(Engine& engine, Vector2 screenPoint, Vector2 screenSize);
    // Lets go of everything held (the window lost focus, an ad covered the screen).
    void releaseAll();

    const Selectable* hovered() const { return hovered_.get(); }
    // The widget held down: a button before its click, or a slider or scrollbar dragged.
    const Selectable* held() const { return pressed_ ? pressed_.get() : dragging_.get(); }

private:
    void dragTo(Vector2 screenPoint, Vector2 screenSize);

    Ref<Selectable> hovered_;
    Ref<Selectable> pressed_;  // a button held down, clicked on release over it
    Ref<Canvas> pressedCanvas_;
    Ref<Selectable> dragging_;  // a slider or scrollbar
    Ref<HoldControl> hold_;     // a press-and-hold driving control
    Ref<SteeringWheelControl> wheel_;
    float wheelStartX_ = 0;
    float wheelStartInput_ = 0;
};

// The screen point at the centre of a canvas object's rectangle, on a screen of that size;
// false when the object is on no canvas or has no rectangle.
bool screenPointOf(const GameObject& object, Vector2 screenSize, Vector2& point);

}  // namespace engine
