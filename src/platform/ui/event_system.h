#pragma once

#include "platform/core/engine.h"
#include "platform/ui/selectable.h"

namespace engine {

class Canvas;

// Keeps track of which user-interface object has the keyboard focus and moves it for the
// desktop keyboard and for scripts. The live one most recently enabled on the running
// engine is current().
class EventSystem : public Behaviour {
public:
    Ref<GameObject> firstSelected;

    static EventSystem* current();

    GameObject* currentSelected() const { return selected_.get(); }
    void setSelected(Ref<GameObject> object);
    void clearSelection() { selected_.reset(); }

    // Moves the selection to the nearest pressable selectable that way; with nothing
    // selected yet it picks firstSelected. False when nothing could be selected.
    bool navigate(NavDirection direction);
    // Presses the selected button (or ends the edit of the selected input field).
    // False when the selection is not something pressable.
    bool submit();

    // What the pointer hits at a point of a canvas: the last-drawn object under the canvas
    // whose raycast-target image (or selectable) contains the point and that no canvas
    // group lets the pointer through; null when nothing is hit.
    static GameObject* raycast(const Canvas& canvas, Vector2 canvasPoint);
    // A click: selects and presses the selectable hit (or the nearest one above what was
    // hit). Answers the selectable that took the click, or null.
    Selectable* click(const Canvas& canvas, Vector2 canvasPoint);

    void onEnable() override;
    void onDisable() override;
    void start() override;

    static void describe(TypeBuilder<EventSystem>& t) {
        t.field("firstSelected", &EventSystem::firstSelected).method("setSelected", &EventSystem::setSelected);
    }

private:
    Ref<GameObject> selected_;
};

}  // namespace engine
