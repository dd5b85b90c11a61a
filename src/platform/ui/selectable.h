#pragma once

#include <span>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace engine {

enum class NavDirection { Up, Down, Left, Right };

// Anything the player can pick in a user interface (buttons, sliders, scrollbars, input
// fields). It takes input only while pressable: enabled, on an object active in the
// hierarchy, interactable, and not shut off by a CanvasGroup. A press of the pointer
// selects it (or is refused while it is not pressable); the widgets add what they do.
class Selectable : public Behaviour, public PointerHandler {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool isPressable() const;
    void setInteractable(bool v) { interactable = v; }
    // The tint a front end puts on the widget's graphic right now.
    Color tint() const { return isPressable() ? normalColor : disabledColor; }

    // The nearest pressable selectable in that direction, by the centres of the laid-out
    // rectangles, among those under the same outermost canvas; null when there is none.
    Selectable* findSelectable(NavDirection direction) const;
    Selectable* findSelectableOnUp() const { return findSelectable(NavDirection::Up); }
    Selectable* findSelectableOnDown() const { return findSelectable(NavDirection::Down); }
    Selectable* findSelectableOnLeft() const { return findSelectable(NavDirection::Left); }
    Selectable* findSelectableOnRight() const { return findSelectable(NavDirection::Right); }

    // The element's laid-out rectangle (its canvas's if it has no RectTransform).
    Rect rect() const;

    PointerTake pointerDown(const PointerEvent& event) override;

    static void describe(TypeBuilder<Selectable>& t) {
        t.field("interactable", &Selectable::interactable)
            .field("normalColor", &Selectable::normalColor)
            .field("highlightedColor", &Selectable::highlightedColor)
            .field("pressedColor", &Selectable::pressedColor)
            .field("disabledColor", &Selectable::disabledColor)
            .method("setInteractable", &Selectable::setInteractable);
    }

protected:
    // Runs one of the widget's event lists (with `value` as the dynamic argument, if any).
    // `busy` belongs to that list: while it runs, a call that comes back into the same
    // list is skipped with a warning, as a scene wired in a loop must not recurse without
    // end. Answers false when skipped.
    bool fire(const EventList& list, const Arg* value, std::string_view event, bool& busy);
};

}  // namespace engine
