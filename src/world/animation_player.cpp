/*
 * Starts a list of scene objects when something tagged Player enters the trigger. The trigger
 * handler filters by tag, deactivates its own object and hands over to playAnimation, which is
 * also bound by name and can therefore run without the tag check or the deactivation.
 */
#include "world/animation_player.h"

#include <string>

#include "platform/components/animation.h"
#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/collider.h"
#include "platform/components/particle_system.h"
#include "platform/traffic/waypoint_mover.h"

#include "state/saved_keys.h"

namespace busline {

void animationPlayer::describe(engine::TypeBuilder<animationPlayer>& t) {
    t.field("objectsToPlay", &animationPlayer::objectsToPlay).method("playAnimation", &animationPlayer::playAnimation);
}

void animationPlayer::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player"))
        return;
    // Deactivated before the objects start, so the same trigger is not entered a second time; the
    // call below still runs because the method is already executing.
    gameObject().setActive(false);
    playAnimation();
}

// Every applicable step for each object, in order; an unset entry is skipped with a warning.
void animationPlayer::playAnimation() {
    for (std::size_t i = 0; i < objectsToPlay.size(); ++i) {
        engine::GameObject* g = objectsToPlay[i].get();
        if (!g) {
            engine::logWarning("animationPlayer: objectsToPlay[" + std::to_string(i) + "] of " + gameObject().path() +
                               " is not set");
            continue;
        }
        // The component checks are independent, not alternatives: an object with both a mover and
        // an audio source gets both started, and missing components are passed over silently.
        if (auto* mover = g->getComponent<engine::WaypointMover>())
            mover->setEnabled(true);
        if (auto* source = g->getComponent<engine::AudioSource>())
            source->play();
        if (auto* particles = g->getComponent<engine::ParticleSystem>())
            particles->play();
        if (auto* animator = g->getComponent<engine::Animator>()) {
            animator->setEnabled(true);
            // The fourth parking level's animator must not start in its level-4 pose.
            if (engine::store().getInt(keys::ParkingLevelToPlay) == 3)
                animator->setBool("level4", false);
        }
        if (auto* animation = g->getComponent<engine::Animation>())
            animation->play();
    }
}

}  // namespace busline
