/*
 * Plays the referenced sound when a collider tagged Player enters and stops it when one leaves. An
 * unset source is ignored, and nothing counts the colliders inside, so one exit is enough to stop
 * it.
 */
#include "world/audiobusarrive.h"

#include "platform/components/audio.h"
#include "platform/components/collider.h"

namespace busline {

void audiobusarrive::describe(engine::TypeBuilder<audiobusarrive>& t) {
    t.field("play", &audiobusarrive::play);
}

void audiobusarrive::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("Player"))
        if (auto* source = play.get())
            source->play();
}

void audiobusarrive::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().compareTag("Player"))
        if (auto* source = play.get())
            source->stop();
}

}  // namespace busline
