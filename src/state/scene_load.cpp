/*
 * Asks the scene manager for the menu scene on start; describe binds nothing to scenes.
 */
#include "state/scene_load.h"

#include "platform/core/scene_manager.h"

#include "state/saved_keys.h"

namespace busline {

void SceneLoad::start() {
    engine::Engine::current().scenes().loadScene(scenes::Menu);
}

void SceneLoad::describe(engine::TypeBuilder<SceneLoad>&) {}

}  // namespace busline
