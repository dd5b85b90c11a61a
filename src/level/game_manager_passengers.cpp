// Passenger stops: pick-up, destination, boarding, objective panels and messages. The
// operations are in place for the scene to bind; their steps come with the stops work.
#include "level/game_manager.h"

namespace busline {

void GameManager::onFirstTrigger() {}

void GameManager::onlvl3trigpick() {}

void GameManager::onSecondTrigger() {}

engine::Sequence GameManager::pickUpSequence() {
    co_return;
}

engine::Sequence GameManager::pickUpWithDropSequence() {
    co_return;
}

engine::Sequence GameManager::destinationSequence() {
    co_return;
}

engine::Sequence GameManager::passengerReactions() {
    co_return;
}

void GameManager::passengersReactionFunction() {}

engine::Sequence GameManager::tunnelMessage() {
    co_return;
}

void GameManager::tunnelMessageFunction() {}

engine::Sequence GameManager::characterInteractWithCarDoorForEntering() {
    co_return;
}

void GameManager::characterInteractWithCarDoorFunction() {}

void GameManager::characterInteractionWithBusDoorCube() {}

engine::Sequence GameManager::characterInteractionWithInnerCube() {
    co_return;
}

void GameManager::characterInteractionWithInnerBusCube() {}

void GameManager::AfterPick() {}

void GameManager::Activelvl3ClimbPasssenger() {}

void GameManager::DoorOpenBtn() {}

void GameManager::DoorCloseBtn() {}

void GameManager::onFirstTriggerObjectiveOkButtonClick() {}

engine::Sequence GameManager::firstTriggerObjectiveOk() {
    co_return;
}

void GameManager::onSecondTriggerObjectiveOkButtonClick() {}

void GameManager::exitTheBusOnSecondTriggerFunction() {}

engine::Sequence GameManager::exitTheBusOnSecondTrigger() {
    co_return;
}

void GameManager::closeTheDoorAndResumeTheGameOnSecondTriggerFunction() {}

engine::Sequence GameManager::closeTheDoorAndResumeTheGameOnSecondTrigger() {
    co_return;
}

void GameManager::TurnOffPasssnger() {}

void GameManager::ActiveClimbPasssenger() {}

void GameManager::Activelvl3DropPasssenger() {}

void GameManager::ActiveDropPasssenger() {}

void GameManager::playBusOpenSound() {}

void GameManager::playBusCloseSound() {}

}  // namespace busline
