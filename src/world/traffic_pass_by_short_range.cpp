/*
 * Handles two kinds of contact: a trigger entry picks a sound by the traffic tag, and a solid
 * collision with the player makes the passengers complain.
 */
#include "world/traffic_pass_by_short_range.h"

#include "platform/components/audio.h"
#include "platform/components/collision.h"

#include "level/level.h"
#include "state/game_helpers.h"

namespace busline {

void TrafficPassByShortRange::describe(engine::TypeBuilder<TrafficPassByShortRange>&) {}

// Cars and buses have separate sounds; a collider with neither tag does nothing, and the level is
// not asked for.
void TrafficPassByShortRange::onTriggerEnter(engine::Collider& other) {
    const engine::GameObject& g = other.gameObject();
    if (g.compareTag("Car Of Traffic"))
        level::require().playSound(LevelSound::TrafficCar);
    else if (g.compareTag("Bus Of Traffic"))
        level::require().playSound(LevelSound::TrafficBus);
}

// The complaint itself drops a second request while one is on screen.
void TrafficPassByShortRange::onCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject().compareTag("Player"))
        level::require().passengersComplain();
}

}  // namespace busline
