/*
 * Schedules a delayed call each time the script is enabled, and that call requests the driving
 * scene.
 */
#include "state/load_fromdummyscene.h"

#include "platform/core/scene_manager.h"

#include "state/saved_keys.h"

namespace busline {

void loadFromdummyscene::onEnable() {
    // The method is named by string, so this must match the name given in describe.
    invoke("Here", kDelaySeconds);
}

void loadFromdummyscene::Here() {
    engine::Engine::current().scenes().loadScene(scenes::Driving);
}

void loadFromdummyscene::describe(engine::TypeBuilder<loadFromdummyscene>& t) {
    t.method("Here", &loadFromdummyscene::Here);
}

}  // namespace busline
