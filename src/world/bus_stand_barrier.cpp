/*
 * Drives the barrier through a single animator bool, BusDetected. All three trigger callbacks go
 * through detect, which ignores colliders not tagged Player.
 */
#include "world/bus_stand_barrier.h"

#include "platform/components/animator.h"
#include "platform/components/collider.h"

namespace busline {

void BusStandBarrier::describe(engine::TypeBuilder<BusStandBarrier>& t) {
    t.field("anim", &BusStandBarrier::anim);
}

void BusStandBarrier::start() {
    // Overwrites any value bound through describe.
    anim = getComponent<engine::Animator>();
    if (!anim)
        engine::logWarning("BusStandBarrier: " + gameObject().path() + " has no Animator; the barrier will not move");
}

void BusStandBarrier::onTriggerEnter(engine::Collider& other) {
    detect(other, true);
}

// Repeating true matters with two Player colliders inside: when one leaves, the other's next stay
// call sets the bool back.
void BusStandBarrier::onTriggerStay(engine::Collider& other) {
    detect(other, true);
}

void BusStandBarrier::onTriggerExit(engine::Collider& other) {
    detect(other, false);
}

void BusStandBarrier::detect(engine::Collider& other, bool detected) {
    if (!other.gameObject().compareTag("Player"))
        return;
    if (auto* a = anim.get())
        a->setBool("BusDetected", detected);
}

}  // namespace busline
