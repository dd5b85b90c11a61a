/*
 * Boards a passenger in stages, picked by the tag of the trigger it enters: the car door, the bus
 * door, then the inner cube. Each stage changes the scene first and then tells the level.
 */
#include "world/character_collision.h"

#include "platform/components/collider.h"
#include "platform/components/nav_agent.h"

#include "level/level.h"

namespace busline {

void CharacterCollision::describe(engine::TypeBuilder<CharacterCollision>&) {}

void CharacterCollision::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& volume = other.gameObject();
    if (volume.compareTag("Car Door")) {
        // Switched off first, so the same door volume does not report again.
        volume.setActive(false);
        level::require().passengerAtCarDoor();
    }
    if (volume.compareTag("Bus Door")) {
        // The agent would walk the passenger back out of the seat it is put in.
        if (auto* agent = getComponent<engine::NavMeshAgent>())
            agent->setEnabled(false);
        engine::GameObject& bus = level::busInPlay().deref();
        engine::Transform* seat = bus.transform().find("Passengerpositioninsidebus");
        // Without the seat the passenger stays where it is and the level is not told.
        if (!seat)
            throw engine::MissingReference("CharacterCollision: the bus " + bus.path() +
                                           " has no child \"Passengerpositioninsidebus\"");
        transform().setPosition(seat->position());
        transform().setEulerAngles(seat->eulerAngles());
        level::require().passengerAtBusDoor();
    }
    if (volume.compareTag("Bus Inner Cube")) {
        // This hides the passenger, not the volume; the call below still runs.
        gameObject().setActive(false);
        level::require().passengerSeated();
    }
}

}  // namespace busline
