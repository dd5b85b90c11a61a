/*
 * Restarts the named state on the Animator beside it at every enable, or logs a warning if there
 * is none.
 */
#include "menus/play_first_animation.h"

#include "platform/components/animator.h"

namespace busline {

void PlayFirstAnimation::onEnable() {
    auto* animator = getComponent<engine::Animator>();
    if (!animator) {
        engine::logWarning("PlayFirstAnimation: " + gameObject().path() + " has no Animator");
        return;
    }
    animator->play(playAnimationName);
}

}  // namespace busline
