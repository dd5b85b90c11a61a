/*
 * Plays the level's spikes sound when a collider tagged "Spikes" enters; the level is asked for
 * only after the tag matches.
 */
#include "world/tire_collision.h"

#include "platform/components/audio.h"
#include "platform/components/collider.h"

#include "level/level.h"

namespace busline {

void tireCollision::describe(engine::TypeBuilder<tireCollision>&) {}

void tireCollision::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Spikes"))
        return;
    level::require().playSound(LevelSound::Spikes);
}

}  // namespace busline
