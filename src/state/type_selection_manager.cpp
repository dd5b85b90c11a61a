/*
 * Saves the level type and mode picked in the menu under the keys that level play reads later.
 * Values are stored exactly as the button passes them, so the bindings must supply 0 or 1 for the
 * type and 0 to 4 for the mode.
 */
#include "state/type_selection_manager.h"

#include "platform/services/application.h"

#include "state/saved_keys.h"

namespace busline {

void typeSelectionManager::onTypeSelect(int typeToPlay) {
    engine::store().setInt(keys::TypeToPlay, typeToPlay);
}

void typeSelectionManager::modeToPlay(int modeToPlay) {
    engine::store().setInt(keys::ModeToPlay, modeToPlay);
}

void typeSelectionManager::linkOpener(std::string linkToOpen) {
    if (auto* app = engine::Engine::current().system<engine::Application>())
        app->openURL(std::move(linkToOpen));
}

void typeSelectionManager::back() {}

void typeSelectionManager::describe(engine::TypeBuilder<typeSelectionManager>& t) {
    t.method("onTypeSelect", &typeSelectionManager::onTypeSelect)
        .method("modeToPlay", &typeSelectionManager::modeToPlay)
        .method("linkOpener", &typeSelectionManager::linkOpener)
        .method("back", &typeSelectionManager::back);
}

}  // namespace busline
