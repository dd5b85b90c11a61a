// The level's face (level.h): the free functions, the paid-stops record, and how the level
// controller answers what the road asks of it.
#include "level/level.h"

#include <string>

#include "platform/components/audio.h"
#include "platform/core/engine.h"

#include "level/game_manager.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

// Zero-based, so this is the sixth element of CUTSCENES; inserting a scene before it in that list
// means changing this number too.
constexpr int kPostCutscene = 5;   // CUTSCENES element of the check-post scene
constexpr int kAfterPostPart = 3;  // child of a level root that follows the check post

// The one record for the whole program. paidStops() hands it out by reference, so a write made
// through it is seen by every later reader.
PaidStops paid;

}  // namespace

// ---------------------------------------------------------------- free functions

Level* level::current() {
    return GameManager::instance.get();
}

// The controller is looked up afresh on each call, so a caller that waits across frames should ask
// again rather than keep the reference.
Level& level::require() {
    if (Level* running = current())
        return *running;
    throw engine::MissingReference("missing reference to GameManager");
}

engine::Ref<engine::GameObject> level::busInPlay() {
    return GameManager::CurrentBus;
}

// Writes a static of GameManager, so it needs no running controller, unlike the calls that go
// through require().
void level::setRemainingTime(std::int32_t seconds) {
    GameManager::RemainingTime = seconds;
}

std::int32_t level::addCash(std::int64_t amount) {
    return GameManager::addCash(amount);
}

PaidStops& paidStops() {
    return paid;
}

// The slot reads as null both when no clock has registered and when the registered one was
// destroyed; either way only the warning is logged.
void setLevelTimerRunning(bool running) {
    if (Clock* clock = level::levelClock.get())
        clock->setRunning(running);
    else
        engine::logWarning(std::string("TimeManager: no level clock in the scene to ") + (running ? "start" : "stop"));
}

// ---------------------------------------------------------------- the level controller's answers

engine::GameObject& GameManager::drivingBus() const {
    // The saved key here is the same one parkingBus() uses on its own list, so a given bus has to
    // hold the same position in carToPlay and parkingBusToPlay.
    return pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay");
}

engine::GameObject& GameManager::parkingBus() const {
    return pickSaved(parkingBusToPlay, keys::BusToPlayInGame, "parkingBusToPlay");
}

void GameManager::holdBus(bool held) {
    iskinimaticPlayer(held);
}

void GameManager::showDrivingControls(bool shown) {
    setActive(drvcanvas, shown);
}

void GameManager::arriveAtPickUp() {
    onFirstTrigger();
}

void GameManager::arriveAtPickUpWithDrop() {
    onlvl3trigpick();
}

void GameManager::arriveAtDestination() {
    onSecondTrigger();
}

void GameManager::completeDrivingLevel() {
    LevelComplete();
}

void GameManager::completeParkingLevel() {
    levelCompleteParking();
}

void GameManager::parkingKnock() {
    parkingCollision();
}

void GameManager::passengersComplain() {
    passengersReactionFunction();
}

void GameManager::showTunnelMessage() {
    tunnelMessageFunction();
}

// Hiding goes through the same lookup as showing, so an unset element throws in both cases.
void GameManager::showCheckPostScene(bool shown) {
    pickLive(CUTSCENES, kPostCutscene, "CUTSCENES").setActive(shown);
}

// Child 3 of the current level's root: the road beyond the check post.
void GameManager::openRoadBeyondCheckPost() {
    engine::GameObject& root = pickSaved(levels, keys::LevelToPlay, "levels");
    // Index 3 is the fourth child, so reordering the children under a level root changes which
    // part is opened.
    engine::Transform* part = engine::at(root.transform().children(), kAfterPostPart, "children of " + root.path());
    part->gameObject().setActive(true);
}

// Returns the controller's own list, not a copy, so the reference is good only as long as the
// controller lives.
const GameManager::GameObjects& GameManager::pickUpEffects() const {
    return prefabsToInstantiate;
}

void GameManager::showSnowInCamera() {
    show(SnowInCam);
}

void GameManager::passengerAtCarDoor() {
    characterInteractWithCarDoorFunction();
}

void GameManager::passengerAtBusDoor() {
    characterInteractionWithBusDoorCube();
}

void GameManager::passengerSeated() {
    characterInteractionWithInnerBusCube();
}

bool GameManager::paused() const {
    return isPaused;
}

void GameManager::offerExtraMinute() {
    showExtraLifePanelFunction();
}

void GameManager::startBeachLevel() {
    startBeachLvl();
}

bool GameManager::sceneryMoving() const {
    return levelbool;
}

// One flag serves the whole level, so clearing it also halts movers that poll it and have not
// arrived yet.
void GameManager::stopScenery() {
    levelbool = false;
}

// The right indicator's ticking sits in busReverseSound, so a new clip in that field changes the
// indicator.
const engine::Ref<engine::AudioSource>& GameManager::sound(LevelSound which) const {
    switch (which) {
        case LevelSound::Spikes:
            return spikesSound;
        case LevelSound::TrafficInWorld:
            return trafficInWorld;
        case LevelSound::TrafficCar:
            return trafficCarPassBySound;
        case LevelSound::TrafficBus:
            return trafficBusPassBySound;
        case LevelSound::LeftIndicator:
            return indicator;
        case LevelSound::RightIndicator:
            return busReverseSound;
    }
    // Reached only by a value without a case above; a sound added to LevelSound but not to the
    // switch would play the spikes.
    return spikesSound;
}

void GameManager::playSound(LevelSound which) {
    play(sound(which));
}

// Resolves the source through sound() just as playSound does, so stopping TrafficCar acts on the
// same trafficCarPassBySound that was started.
void GameManager::stopSound(LevelSound which) {
    stop(sound(which));
}

}  // namespace busline
