/*
 * Moves the menu selection with Shift+Tab. Once start has found the event system and selected the
 * first input, update asks the selected control for its upper neighbour, then its lower one, and
 * hands the result back to the event system.
 */
#include "world/change_input.h"

#include "platform/controls/keyboard.h"
#include "platform/core/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace busline {

void ChangeInput::describe(engine::TypeBuilder<ChangeInput>& t) {
    t.field("system", &ChangeInput::system).field("firstInput", &ChangeInput::firstInput);
}

// The keyboard controls leave Left Shift + Tab to this script while it runs.
void ChangeInput::awake() {
    engine::KeyHandlers::current().readsItself(*this, engine::Key::Tab, engine::Key::LeftShift);
}

void ChangeInput::start() {
    system = engine::EventSystem::current();
    engine::EventSystem* s = system.get();
    if (!s) {
        engine::logWarning("ChangeInput: no event system in the scene for " + gameObject().path());
        // Shared with update, so a scene without an event system is reported once and not again on
        // a key press.
        warned_ = true;
        return;
    }
    if (auto* first = firstInput.get())
        s->setSelected(&first->gameObject());
}

void ChangeInput::update() {
    const engine::Input& in = engine::input();
    // Tab must go down in this frame while Shift is held, so holding both moves one step.
    if (!in.getKeyDown(engine::Key::Tab) || !in.getKey(engine::Key::LeftShift))
        return;
    engine::EventSystem* s = system.get();
    if (!s) {
        if (!warned_)
            engine::logWarning("ChangeInput: no event system to move the selection in");
        warned_ = true;
        return;
    }
    engine::GameObject* selected = s->currentSelected();
    engine::Selectable* current = selected ? selected->getComponent<engine::Selectable>() : nullptr;
    if (!current)
        return;
    if (engine::Selectable* up = current->findSelectableOnUp()) {
        s->setSelected(&up->gameObject());
    } else if (engine::Selectable* down = current->findSelectableOnDown()) {
        s->setSelected(&down->gameObject());
    } else if (in.getKeyDown(engine::Key::Return)) {
        engine::debugLog("Button pressed!");
    }
}

}  // namespace busline
