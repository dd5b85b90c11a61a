#include "state/dummy_level_manager.h"

#include "platform/core/scene_manager.h"

#include "state/saved_keys.h"

namespace busline {

void dummyLevelManager::selectLevel(int levelToPlay) {
    // The switch happens at the end of the frame, so the menu sees the stored level.
    engine::Engine::current().scenes().loadScene(scenes::Menu);
    engine::store().setInt(keys::LevelToPlay, levelToPlay);
}

void dummyLevelManager::describe(engine::TypeBuilder<dummyLevelManager>& t) {
    t.method("selectLevel", &dummyLevelManager::selectLevel);
}

}  // namespace busline
