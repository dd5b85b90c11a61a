#pragma once

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace engine {

class Canvas;

// Marks a subtree of a canvas as made for fingers (pedals, steering arrows, the steering
// wheel): while the player drives with a keyboard or a pad it is not drawn and takes no
// pointer, without being switched off, so the game's own activation of it stays as the
// scripts leave it. It comes back when the player presses the pointer where one of its
// objects stands; that press only brings the controls back and presses nothing.
// `keysOnly` turns the rule round: the subtree shows only while the touch controls hide
// (a gauge drawn where the pedals were). A disabled TouchOnly has no effect.
class TouchOnly : public Behaviour {
public:
    bool keysOnly = false;

    static void describe(TypeBuilder<TouchOnly>& t) { t.field("keysOnly", &TouchOnly::keysOnly); }
};

// Whether the touch controls are hidden on this engine: they hide whenever a key or a pad
// is noted on its Input (front ends note devices as events come in), and come back by
// revealTouchAt.
bool touchControlsHidden(Engine& engine);

// False when a live TouchOnly on the object hides it right now (its own components
// only: callers walking a tree skip the subtree there).
bool shownForInput(Engine& engine, const GameObject& g);

// Whether a live TouchOnly on the object or above it hides it right now: the keyboard's
// and the pad's navigation pass such widgets by.
bool hiddenForInput(Engine& engine, const GameObject& g);

// A pointer press at a point of `canvas` while the touch controls hide: when the point
// lies on an object under a live touch-only subtree, the controls come back and the answer is
// true (the press is used up). False otherwise, and always while they show.
bool revealTouchAt(Engine& engine, const Canvas& canvas, Vector2 canvasPoint);

}  // namespace engine
