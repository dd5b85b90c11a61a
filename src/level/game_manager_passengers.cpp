// Passenger stops: the pick-up (with or without a drop of the level-3 group), the
// destination, boarding through the bus's own door, the objective panels, leaving at an
// intermediate stop, and the complaint and tunnel messages. The stops hand the bus back
// only through the scene-bound steps or the second boarding passenger; the destination
// always ends in level complete.
#include <string>

#include <fmt/format.h>

#include "platform/components/animator.h"
#include "platform/components/rigidbody.h"
#include "platform/traffic/waypoint_mover.h"
#include "platform/traffic/waypoint_path.h"

#include "level/game_manager.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

constexpr double kPickUpDoorSeconds = 10;
constexpr double kDestinationDoorSeconds = 5;
constexpr double kDestinationToCompleteSeconds = 1;
constexpr double kCarDoorSeconds = 7;
constexpr double kDoorClosingSeconds = 2;
constexpr double kObjectiveDimSeconds = 7;
constexpr double kLeavingPassengerSeconds = 2;
constexpr double kBeforeClosingSeconds = 3;
constexpr double kClosingToCanvasSeconds = 1.3;
constexpr double kMessageSeconds = 3;
constexpr int kPassengersToCloseTheDoor = 2;
constexpr int kComplaintCount = 10;

const char* const kDoorOpenState = "BusDooropen";
const char* const kDoorCloseState = "BusDoorClose";
const char* const kWalkState = "Standard Walk";
const char* const kBusDoorBool = "opendoor";

BusFittings& busController() {
    return level::busFittings.require();
}

CutsceneParts& cutsceneManager() {
    return level::cutsceneParts.require();
}

void playDoorState(const char* state) {
    busController().door().deref().play(state);
}

void setKinematic(engine::GameObject& bus, bool kinematic) {
    if (auto* body = bus.getComponent<engine::Rigidbody>())
        body->isKinematic = kinematic;
    else
        engine::logWarning("GameManager: bus " + bus.path() + " has no Rigidbody");
}

void placeAtPose(engine::GameObject& bus, const engine::Transform& pose) {
    bus.transform().setPosition(pose.position());
    bus.transform().setEulerAngles(pose.eulerAngles());
}

// The bus's own door animation (the doors seen from outside), driven by a bool.
void setBusDoor(bool open) {
    engine::GameObject& bus = GameManager::CurrentBus.deref();
    if (auto* animator = bus.getComponent<engine::Animator>())
        animator->setBool(kBusDoorBool, open);
    else
        engine::logWarning("GameManager: bus " + bus.path() + " has no Animator for \"opendoor\"");
}

// Sets a passenger walking `path`. A passenger short of an animator still walks; one
// without a mover is reported and the others go on.
void startWalking(engine::GameObject& passenger, const engine::Ref<engine::WaypointPath>& path) {
    if (auto* animator = passenger.getComponent<engine::Animator>())
        animator->play(kWalkState);
    else
        engine::logWarning("GameManager: passenger " + passenger.path() + " has no Animator to walk with");
    auto* mover = passenger.getComponent<engine::WaypointMover>();
    if (!mover) {
        engine::logError("GameManager: passenger " + passenger.path() + " has no WaypointMover and stays where it is");
        return;
    }
    mover->setPath(path);
    mover->setEnabled(true);
}

template <class F>
void forEachPassenger(const GameManager::GameObjects& passengers, const char* array, F&& f) {
    for (std::size_t i = 0; i < passengers.size(); ++i) {
        if (engine::GameObject* p = passengers[i].get())
            f(*p);
        else
            engine::logError(fmt::format("GameManager: {}[{}] is not set or was destroyed", array, i));
    }
}

}  // namespace

// ---------------------------------------------------------------- started by the markers

void GameManager::onFirstTrigger() {
    hide(drvcanvas);
    startSequence(pickUpSequence(), "pickUpSequence");
}

void GameManager::onlvl3trigpick() {
    hide(drvcanvas);
    startSequence(pickUpWithDropSequence(), "pickUpWithDropSequence");
}

void GameManager::onSecondTrigger() {
    hide(drvcanvas);
    startSequence(destinationSequence(), "destinationSequence");
}

// ---------------------------------------------------------------- the stops

engine::Sequence GameManager::pickUpSequence() {
    return pickUpAtStop(false);
}

// The third level's stop also lets its own riders off before the others climb in.
engine::Sequence GameManager::pickUpWithDropSequence() {
    return pickUpAtStop(true);
}

engine::Sequence GameManager::pickUpAtStop(bool dropLevel3Riders) {
    setLevelTimerRunning(false);
    engine::GameObject& bus = drivingBus();
    setKinematic(bus, true);
    stopCarSound();
    play(busArrived);
    placeAtPose(bus, pickSaved(firstTriggerCarPositionOnEachLevel, keys::LevelToPlay, "firstTriggerCarPositionOnEachLevel"));
    hide(pickSaved(firstTriggerCube, keys::LevelToPlay, "firstTriggerCube"));
    hide(drvCamera);
    if (dropLevel3Riders)
        Activelvl3DropPasssenger();
    ActiveClimbPasssenger();
    show(busController().pickUpCameras());
    play(busDoorOpen);
    playDoorState(kDoorOpenState);
    playBusOpenSound();
    co_await engine::seconds(kPickUpDoorSeconds);
    play(busDoorClose);
    playDoorState(kDoorCloseState);
}

// Level complete follows 6 s after the marker, whatever the leaving passengers do.
engine::Sequence GameManager::destinationSequence() {
    setLevelTimerRunning(false);
    engine::GameObject& bus = drivingBus();
    placeAtPose(bus, pickSaved(SecondTriggerPositionOnEachLevel, keys::LevelToPlay, "SecondTriggerPositionOnEachLevel"));
    setKinematic(bus, true);
    stopCarSound();
    play(arrivedAtDestination);
    hide(drvCamera);
    ActiveDropPasssenger();
    show(busController().dropOffCameras());
    play(busDoorOpen);
    playDoorState(kDoorOpenState);
    co_await engine::seconds(kDestinationDoorSeconds);
    play(busDoorClose);
    playDoorState(kDoorCloseState);
    playBusOpenSound();
    co_await engine::seconds(kDestinationToCompleteSeconds);
    startSequence(levelComplete(), "levelComplete");
}

// ---------------------------------------------------------------- messages

void GameManager::passengersReactionFunction() {
    startSequence(passengerReactions(), "passengerReactions");
}

// One complaint at a time: a request while one is shown is dropped, not queued.
engine::Sequence GameManager::passengerReactions() {
    if (panelShown)
        co_return;
    panelShown = true;
    const int r = engine::random().range(0, kComplaintCount);
    randomNumberForPassengersReactions = r;
    // A scene with fewer texts logs the fault and still shows and clears the panel, so
    // complaints keep coming.
    engine::Engine::current().guard(this, "passengerReactions", [&] {
        setText(passengersReactionText, engine::at(passengersReactions, r, "passengersReactions"));
    });
    show(passengersReactionPanel);
    co_await engine::seconds(kMessageSeconds);
    hide(passengersReactionPanel);
    panelShown = false;
}

void GameManager::tunnelMessageFunction() {
    startSequence(tunnelMessage(), "tunnelMessage");
}

engine::Sequence GameManager::tunnelMessage() {
    if (tunnelPanelShown)
        co_return;
    tunnelPanelShown = true;
    show(tunnelMessagePanel);
    co_await engine::seconds(kMessageSeconds);
    hide(tunnelMessagePanel);
    tunnelPanelShown = false;
}

// ---------------------------------------------------------------- boarding through the bus's door

void GameManager::characterInteractWithCarDoorFunction() {
    startSequence(characterInteractWithCarDoorForEntering(), "characterInteractWithCarDoorForEntering");
}

engine::Sequence GameManager::characterInteractWithCarDoorForEntering() {
    setBusDoor(true);
    play(busDoorOpen);
    co_await engine::seconds(kCarDoorSeconds);
    setChildActive(CurrentBus, "Trigger Camera", false);
    hide(UpperPanel);
    setKinematic(drivingBus(), false);
    playCarSounds();
}

void GameManager::characterInteractionWithBusDoorCube() {
    setChildActive(CurrentBus, "Trigger Camera", false);
    setChildActive(CurrentBus, "particles", true);
    setChildActive(CurrentBus, "Bus Side Camera", true);
}

void GameManager::characterInteractionWithInnerBusCube() {
    startSequence(characterInteractionWithInnerCube(), "characterInteractionWithInnerCube");
}

// Only the second passenger of the scene to sit down closes the door and gives the bus
// back; the first and any later ones just sit.
engine::Sequence GameManager::characterInteractionWithInnerCube() {
    setChildActive(CurrentBus, "particles", true);
    setChildActive(CurrentBus, "Bus Side Camera", true);
    // A scene short of seated passengers logs it; the count and the door still go on.
    engine::Engine::current().guard(this, "characterInteractionWithInnerCube",
                                    [&] { show(pickSaved(sittedpassenger, keys::BusToPlayInGame, "sittedpassenger")); });
    noOfCharactersClimbed += 1;
    if (noOfCharactersClimbed != kPassengersToCloseTheDoor)
        co_return;
    setBusDoor(false);
    play(busDoorClose);
    co_await engine::seconds(kDoorClosingSeconds);
    setChildActive(CurrentBus, "Trigger Camera", false);
    show(canvas);
    releaseBus(drivingBus());
}

// ---------------------------------------------------------------- scene-bound steps

void GameManager::AfterPick() {
    show(drvcanvas);
    show(drvCamera);
    setKinematic(drivingBus(), false);
    TurnOffPasssnger();
    show(cutsceneManager().dropPoint());
}

void GameManager::DoorOpenBtn() {
    play(busDoorOpen);
    playDoorState(kDoorOpenState);
}

void GameManager::DoorCloseBtn() {
    play(busDoorClose);
    playDoorState(kDoorCloseState);
}

void GameManager::toggleDoors() {
    // The doors key may come in the level's first frame, before the bus's fittings have
    // registered (they do when their scene starts): there are no doors to work yet.
    BusFittings* fittings = level::busFittings.get();
    if (!fittings)
        return;
    if (fittings->door().deref().isPlaying(kDoorOpenState))
        DoorCloseBtn();
    else
        DoorOpenBtn();
}

void GameManager::onFirstTriggerObjectiveOkButtonClick() {
    startSequence(firstTriggerObjectiveOk(), "firstTriggerObjectiveOk");
}

engine::Sequence GameManager::firstTriggerObjectiveOk() {
    hide(onFirstTriggerObjectivePanel);
    playDimCarSound();
    play(thisBusIsGoing);
    setLevelTimerRunning(true);
    co_await engine::seconds(kObjectiveDimSeconds);
    playCarSounds();
}

void GameManager::onSecondTriggerObjectiveOkButtonClick() {
    hide(onSecondTriggerObjectivePanel);
    playCarSounds();
    setLevelTimerRunning(true);
}

void GameManager::exitTheBusOnSecondTriggerFunction() {
    startSequence(exitTheBusOnSecondTrigger(), "exitTheBusOnSecondTrigger");
}

// Two or three passengers get off, two seconds each, then the door closes.
engine::Sequence GameManager::exitTheBusOnSecondTrigger() {
    co_await engine::nextFrame();
    const int leaving = engine::random().range(2, 4);
    for (int i = 0; i < leaving; ++i) co_await engine::seconds(kLeavingPassengerSeconds);
    closeTheDoorAndResumeTheGameOnSecondTriggerFunction();
}

void GameManager::closeTheDoorAndResumeTheGameOnSecondTriggerFunction() {
    startSequence(closeTheDoorAndResumeTheGameOnSecondTrigger(), "closeTheDoorAndResumeTheGameOnSecondTrigger");
}

engine::Sequence GameManager::closeTheDoorAndResumeTheGameOnSecondTrigger() {
    co_await engine::seconds(kBeforeClosingSeconds);
    setBusDoor(false);
    play(busDoorClose);
    co_await engine::seconds(kClosingToCanvasSeconds);
    show(canvas);
}

// ---------------------------------------------------------------- passengers

void GameManager::TurnOffPasssnger() {
    forEachPassenger(cutsceneManager().waitingPassengers(), "CharacterToClimb",
                     [](engine::GameObject& p) { p.setActive(false); });
}

// The climbers already stand at the stop; they are only set walking.
void GameManager::ActiveClimbPasssenger() {
    const engine::Ref<engine::WaypointPath> path = busController().boardingPath();
    forEachPassenger(cutsceneManager().waitingPassengers(), "CharacterToClimb",
                     [&](engine::GameObject& p) { startWalking(p, path); });
}

void GameManager::Activelvl3ClimbPasssenger() {
    show(pickSaved(lvl3CsPasengers, keys::BusToPlayInGame, "lvl3CsPasengers"));
}

void GameManager::Activelvl3DropPasssenger() {
    forEachPassenger(lvl3DropPasengers, "lvl3DropPasengers", [](engine::GameObject& p) { p.setActive(true); });
}

void GameManager::ActiveDropPasssenger() {
    const engine::Ref<engine::WaypointPath> path = busController().leavingPath();
    forEachPassenger(cutsceneManager().leavingPassengers(), "CharacterToDrop", [&](engine::GameObject& p) {
        p.setActive(true);
        startWalking(p, path);
    });
}

void GameManager::playBusOpenSound() {
    play(busDoorOpen);
}

void GameManager::playBusCloseSound() {
    play(busDoorClose);
}

}  // namespace busline
