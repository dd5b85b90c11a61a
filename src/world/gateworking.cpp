/*
 * Turns the coming and going of objects tagged "Player" in the trigger volume into two animator
 * flags, both written by setGate.
 */
#include "world/gateworking.h"

#include "platform/components/animator.h"
#include "platform/components/collider.h"

namespace busline {

void Gateworking::describe(engine::TypeBuilder<Gateworking>&) {}

void Gateworking::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("Player"))
        setGate(true);
}

void Gateworking::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().compareTag("Player"))
        setGate(false);
}

// Each call writes both flags with opposite values, so the animator isn't left with OPEN and CLOSE
// set together.
void Gateworking::setGate(bool open) {
    auto* animator = getComponent<engine::Animator>();
    if (!animator) {
        engine::logWarning("Gateworking: " + gameObject().path() + " has no Animator to open the gate with");
        return;
    }
    animator->setBool("CLOSE", !open);
    animator->setBool("OPEN", open);
}

}  // namespace busline
