/*
 * Reacts to colliders tagged "tyre": entry plays a sound and, half a second later, disables that
 * object's Animator; exit enables it again on the next frame and plays its "tyre" state. The
 * Animator belongs to the object touched, not to this one.
 */
#include "world/tyre.h"

#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/collider.h"

namespace busline {

void TYRE::describe(engine::TypeBuilder<TYRE>& t) {
    t.field("audio", &TYRE::audio);
}

void TYRE::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("tyre"))
        return;
    if (auto* a = audio.get())
        a->play();
    startSequence(stopBounce(&other.gameObject()), "stopBounce");
}

void TYRE::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("tyre"))
        return;
    startSequence(restartBounce(&other.gameObject()), "restartBounce");
}

engine::Sequence TYRE::stopBounce(engine::Ref<engine::GameObject> tyre) {
    co_await engine::seconds(kStopAfter);
    // The object may be gone after the wait, so the reference is checked again before use.
    if (auto* g = tyre.get())
        if (auto* animator = g->getComponent<engine::Animator>())
            animator->setEnabled(false);
}

engine::Sequence TYRE::restartBounce(engine::Ref<engine::GameObject> tyre) {
    // Resumes a frame later, outside the trigger callback that started it.
    co_await engine::nextFrame();
    if (auto* g = tyre.get())
        if (auto* animator = g->getComponent<engine::Animator>()) {
            animator->setEnabled(true);
            animator->play("tyre");
        }
}

}  // namespace busline
