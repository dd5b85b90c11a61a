/*
 * Plays one shared traffic sound when a collider tagged as a traffic car or bus enters. Other
 * colliders return early, before the level is asked for.
 */
#include "world/traffic_pass_by.h"

#include "platform/components/audio.h"
#include "platform/components/collider.h"

#include "level/level.h"
#include "state/game_helpers.h"

namespace busline {

void TrafficPassBy::describe(engine::TypeBuilder<TrafficPassBy>&) {}

void TrafficPassBy::onTriggerEnter(engine::Collider& other) {
    const engine::GameObject& g = other.gameObject();
    if (!g.compareTag("Car Of Traffic") && !g.compareTag("Bus Of Traffic"))
        return;
    level::require().playSound(LevelSound::TrafficInWorld);
}

}  // namespace busline
