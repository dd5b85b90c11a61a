/*
 * Runs passenger stops in a bus scene and checks how the bus, its door, the cameras, the canvas
 * and the passengers change over time. Many tests call one step of the game manager directly, then
 * use runFor() to look just before and just after the moment a change is due. WalkingPickUpTest
 * works the other way round: it places volumes and walkers, and contact between them sets off the
 * steps. Set-up runs in a fixed order: buildBusScene(), then passengers if the test needs them,
 * then startDriving().
 */
#include <set>
#include <string>

#include "platform/components/nav_agent.h"

#include "world/bus_scene.h"
#include "world/character_collision.h"

using namespace world_testing;
using busline::GameManager;

namespace {

// A zero-based index used both for the saved level and for the per-level lists, such as
// firstTriggerCube and SecondTriggerPositionOnEachLevel.
constexpr int kLevel = 5;

// Keeps the two groups as members so that a test can ask about each passenger after a stop. Tests
// that call addPassengers() do so after buildBusScene(), because it writes through cutscenes and
// controller without checking them.
class PassengersTest : public BusSceneTest {
protected:
    // Two passengers waiting at the pick-up stop, and two inside the bus who get off at
    // the destination; each can play its walk and has a mover, switched off.
    void addPassengers() {
        for (int i = 0; i < 2; ++i) {
            climbers.push_back(&passenger("climber" + std::to_string(i), true));
            // Climbers start visible and leavers hidden, so a stop that brings out the wrong group
            // is noticed.
            leavers.push_back(&passenger("leaver" + std::to_string(i), false));
        }
        cutscenes->CharacterToClimb = climbers;
        cutscenes->CharacterToDrop = leavers;
        // The two paths are separate objects leading in opposite directions, which lets walking()
        // tell boarding from leaving.
        controller->EnterPath = &path("EnterPath", {{0, 0, 0}, {1, 0, 0}});
        controller->ExitPath = &path("ExitPath", {{0, 0, 0}, {-1, 0, 0}});
    }
    GameObject& passenger(const std::string& name, bool active) {
        GameObject& p = object(name, root.get());
        p.setActive(active);
        animatorWith(p, {"Idle", "Standard Walk"});
        p.addComponent<engine::WaypointMover>().setEnabled(false);
        return p;
    }
    static engine::WaypointMover& mover(const Ref<GameObject>& p) { return *p->getComponent<engine::WaypointMover>(); }
    // A passenger counts as walking only if the animation plays, the mover is on and the mover
    // holds the expected path. Any one of these alone could be true of a passenger sliding without
    // a walk, walking on the spot or going the wrong way.
    static bool walking(const Ref<GameObject>& p, const Ref<engine::WaypointPath>& along) {
        return p->getComponent<engine::Animator>()->isPlaying("Standard Walk") && mover(p).enabled() && mover(p).path == along;
    }
    bool timerRunning() { return clock->istimerstart; }
    // The top pitch serves to recognise the sound profile: 0 is stopped, 0.4125 is dim and 1.65 is
    // full.
    float soundTop() { return vehicle(theBus()).maxEngineSoundPitch; }

    std::vector<Ref<GameObject>> climbers, leavers;
};

TEST_F(PassengersTest, ThePickUpParksTheBusOpensTheDoorAndSetsTheClimbersWalking) {
    buildBusScene();
    addPassengers();
    startDriving(kLevel);
    // The clock and the marker are switched on by hand, so that finding them off afterwards shows
    // that the stop did it.
    clock->istimerstart = true;
    gm->firstTriggerCube.at(kLevel)->setActive(true);
    gm->onFirstTrigger();

    EXPECT_FALSE(active(gm->drvcanvas));
    EXPECT_FALSE(timerRunning());
    EXPECT_TRUE(kinematic(theBus()));
    EXPECT_EQ(soundTop(), 0);
    EXPECT_TRUE(playing(gm->busArrived));
    EXPECT_EQ(busPosition(), gm->firstTriggerCarPositionOnEachLevel.at(kLevel)->position());
    EXPECT_FALSE(active(gm->firstTriggerCube.at(kLevel)));
    EXPECT_FALSE(active(gm->drvCamera));
    for (auto& c : climbers) EXPECT_TRUE(walking(c, controller->EnterPath));
    EXPECT_FALSE(active(leavers.at(0)));
    EXPECT_TRUE(active(controller->PickCams));
    EXPECT_EQ(door().currentState(), "BusDooropen");
    EXPECT_TRUE(playing(gm->busDoorOpen));
    EXPECT_FALSE(playing(gm->busDoorClose));

    // The door closes 10 s after the stop begins: it is still open at 9.9 s and closed at 10.1 s.
    runFor(9.9);
    EXPECT_EQ(door().currentState(), "BusDooropen");
    runFor(0.2);
    EXPECT_EQ(door().currentState(), "BusDoorClose");
    EXPECT_TRUE(playing(gm->busDoorClose));
    // The bus waits for the scene's own step to be handed back.
    EXPECT_TRUE(kinematic(theBus()));
    EXPECT_FALSE(active(gm->drvcanvas));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

// The door wait counts scaled time, unlike the traffic fine panel. Thirty seconds at scale 0 are
// three times the wait and must not use up any of it, so nearly the full 10 s still have to pass
// after the game resumes.
TEST_F(PassengersTest, ThePickUpDoorWaitsWhileTheGameIsPaused) {
    buildBusScene();
    addPassengers();
    startDriving(kLevel);
    gm->onFirstTrigger();
    e().time().timeScale = 0;
    runFor(30);
    EXPECT_EQ(door().currentState(), "BusDooropen");
    e().time().timeScale = 1;
    runFor(10.1);
    EXPECT_EQ(door().currentState(), "BusDoorClose");
}

TEST_F(PassengersTest, TheLevelThreeStopAlsoBringsOutTheLeavingGroup) {
    buildBusScene();
    addPassengers();
    startDriving(kLevel);
    // Called directly while level index 5 is running, so the stop has to work from the scene's
    // lists and not from the saved level.
    gm->onlvl3trigpick();
    for (auto& p : gm->lvl3DropPasengers) EXPECT_TRUE(active(p));
    for (auto& c : climbers) EXPECT_TRUE(walking(c, controller->EnterPath));
    EXPECT_TRUE(kinematic(theBus()));
    EXPECT_EQ(door().currentState(), "BusDooropen");
    // Its marker stays: a second entry starts a second stop alongside the first.
    gm->onlvl3trigpick();
    EXPECT_EQ(gm->runningSequences(), 2u);
}

// Leaving is shorter than boarding: the door closes after 5 s instead of 10. The steps add up to
// 4.9, 5.1, 5.9 and 6.1 s, and the cash going from 0 to 200 between the last two marks the
// completion of the level.
TEST_F(PassengersTest, TheDestinationCompletesTheLevelSixSecondsAfterTheMarker) {
    buildBusScene();
    addPassengers();
    startDriving(kLevel);
    gm->onSecondTrigger();
    EXPECT_EQ(busPosition(), gm->SecondTriggerPositionOnEachLevel.at(kLevel)->position());
    EXPECT_TRUE(kinematic(theBus()));
    EXPECT_TRUE(playing(gm->arrivedAtDestination));
    EXPECT_TRUE(active(controller->DropCams));
    for (auto& l : leavers) {
        EXPECT_TRUE(active(l));
        EXPECT_TRUE(walking(l, controller->ExitPath));
    }
    EXPECT_EQ(door().currentState(), "BusDooropen");

    runFor(4.9);
    EXPECT_EQ(door().currentState(), "BusDooropen");
    runFor(0.2);
    EXPECT_EQ(door().currentState(), "BusDoorClose");
    runFor(0.8);  // 5.9 s
    EXPECT_EQ(cash(), 0);
    runFor(0.2);
    EXPECT_EQ(cash(), 200);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(PassengersTest, OnlyTheSecondSeatedPassengerClosesTheDoorAndGivesTheBusBack) {
    buildBusScene();
    startDriving(kLevel);
    gm->onFirstTrigger();
    // The canvas, the control flag and the door are set to the opposite of what the second
    // passenger must bring about. Without this the final checks could pass on values left by the
    // set-up.
    gm->canvas->setActive(false);
    vehicle(theBus()).setCanControl(false);
    theBus().getComponent<engine::Animator>()->setBool("opendoor", true);

    gm->characterInteractionWithInnerBusCube();
    EXPECT_EQ(gm->noOfCharactersClimbed, 1);
    EXPECT_TRUE(active(gm->sittedpassenger.at(0)));
    EXPECT_TRUE(childActive("particles"));
    EXPECT_TRUE(childActive("Bus Side Camera"));
    EXPECT_TRUE(busDoorOpen());
    // Three seconds is longer than the 2 s hand-back that follows the second passenger, so a wait
    // wrongly started by the first would show here.
    runFor(3);
    EXPECT_FALSE(active(gm->canvas));

    // Stopped so that the closing sound heard next can come only from the second passenger.
    gm->busDoorClose->stop();
    gm->characterInteractionWithInnerBusCube();
    EXPECT_EQ(gm->noOfCharactersClimbed, 2);
    EXPECT_FALSE(busDoorOpen());
    EXPECT_TRUE(playing(gm->busDoorClose));
    // The door closes at once, but the bus comes back 2 s later: the canvas is hidden at 1.9 s and
    // shown at 2.1 s.
    runFor(1.9);
    EXPECT_FALSE(active(gm->canvas));
    EXPECT_TRUE(kinematic(theBus()));
    runFor(0.2);
    EXPECT_TRUE(active(gm->canvas));
    EXPECT_FALSE(childActive("Trigger Camera"));
    EXPECT_FALSE(kinematic(theBus()));
    EXPECT_TRUE(vehicle(theBus()).canControl);

    // A third passenger is counted but starts nothing. The step must therefore react to a count of
    // exactly 2, and a test for 2 or more would close the door and fail here.
    gm->canvas->setActive(false);
    theBus().getComponent<engine::Animator>()->setBool("opendoor", true);
    gm->characterInteractionWithInnerBusCube();
    runFor(3);
    EXPECT_EQ(gm->noOfCharactersClimbed, 3);
    EXPECT_TRUE(busDoorOpen());
    EXPECT_FALSE(active(gm->canvas));
}

// The stop comes first because it holds the bus, which this step must then free. At 7.1 s the
// stop's own 10 s door wait is still running, so the release has to come from the car door step.
TEST_F(PassengersTest, TheCarDoorOpensTheBusDoorAndSevenSecondsLaterFreesTheBus) {
    buildBusScene();
    startDriving(kLevel);
    gm->onFirstTrigger();
    gm->characterInteractWithCarDoorFunction();
    EXPECT_TRUE(busDoorOpen());
    EXPECT_TRUE(playing(gm->busDoorOpen));
    runFor(6.9);
    EXPECT_TRUE(kinematic(theBus()));
    EXPECT_TRUE(childActive("Trigger Camera"));
    runFor(0.2);
    EXPECT_FALSE(kinematic(theBus()));
    EXPECT_FALSE(childActive("Trigger Camera"));
    EXPECT_FALSE(active(gm->UpperPanel));
    EXPECT_FLOAT_EQ(soundTop(), 1.65f);
}

// No stop is made first, so the switch to the side camera must not depend on one.
TEST_F(PassengersTest, ReachingTheBusDoorSwitchesToTheSideCamera) {
    buildBusScene();
    startDriving(kLevel);
    gm->characterInteractionWithBusDoorCube();
    EXPECT_FALSE(childActive("Trigger Camera"));
    EXPECT_TRUE(childActive("particles"));
    EXPECT_TRUE(childActive("Bus Side Camera"));
}

TEST_F(PassengersTest, AfterPickHandsTheBusBackAndShowsTheDropPoint) {
    buildBusScene();
    addPassengers();
    startDriving(kLevel);
    gm->onFirstTrigger();
    // Called straight after the stop, without waiting the 10 s for the door, so the hand-back must
    // not rely on the door sequence having finished. The climbers are hidden as part of it.
    gm->AfterPick();
    EXPECT_TRUE(active(gm->drvcanvas));
    EXPECT_TRUE(active(gm->drvCamera));
    EXPECT_FALSE(kinematic(theBus()));
    for (auto& c : climbers) EXPECT_FALSE(active(c));
    EXPECT_TRUE(active(cutscenes->DropPoint));
}

// The two buttons differ in sound: the first plays the dim profile and changes to the full one
// after 7 s, while the second goes to the full profile at once.
TEST_F(PassengersTest, TheObjectiveButtonsStartTheClockAndTheEngineSound) {
    buildBusScene();
    startDriving(kLevel);
    gm->onFirstTriggerObjectivePanel->setActive(true);
    gm->onFirstTriggerObjectiveOkButtonClick();
    EXPECT_FALSE(active(gm->onFirstTriggerObjectivePanel));
    EXPECT_TRUE(timerRunning());
    EXPECT_FLOAT_EQ(soundTop(), 0.4125f);
    EXPECT_TRUE(playing(gm->thisBusIsGoing));
    runFor(6.9);
    EXPECT_FLOAT_EQ(soundTop(), 0.4125f);
    runFor(0.2);
    EXPECT_FLOAT_EQ(soundTop(), 1.65f);

    // Undoes what the first button did, since otherwise the clock and the 1.65 pitch would already
    // match what is expected of the second.
    clock->istimerstart = false;
    gm->stopCarSound();
    gm->onSecondTriggerObjectivePanel->setActive(true);
    gm->onSecondTriggerObjectiveOkButtonClick();
    EXPECT_FALSE(active(gm->onSecondTriggerObjectivePanel));
    EXPECT_TRUE(timerRunning());
    EXPECT_FLOAT_EQ(soundTop(), 1.65f);
}

TEST_F(PassengersTest, LeavingAtAnIntermediateStopClosesTheDoorAfterTwoOrThreePassengers) {
    buildBusScene();
    startDriving(kLevel);
    // One frame, then 2 s for each of two or three passengers, 3 s before the door
    // closes and 1.3 s more before the canvas comes back: 8.3 s or 10.3 s in all.
    std::set<int> seen;
    // The number of passengers is drawn anew in each run, and both outcomes have to turn up. If 2
    // and 3 were equally likely and independent, twelve runs would all agree about once in 2048
    // times.
    for (int run = 0; run < 12; ++run) {
        // Each run leaves the canvas shown and the door closed, so both are put back before the
        // next one; otherwise the loop below would end at once.
        gm->canvas->setActive(false);
        theBus().getComponent<engine::Animator>()->setBool("opendoor", true);
        const double started = e().time().time;
        gm->exitTheBusOnSecondTriggerFunction();
        double doorClosedAt = -1;
        // The limit of 12 s lies above the longest expected run of 10.3 s, so a canvas that never
        // returns ends in a failed check and not in an endless loop.
        while (!active(gm->canvas) && e().time().time - started < 12) {
            frames(1);
            // Only the first frame with a closed door is recorded; -1 stands for not closed yet.
            if (doorClosedAt < 0 && !busDoorOpen())
                doorClosedAt = e().time().time - started;
        }
        const double took = e().time().time - started;
        // The border of 9.3 s lies midway between the two expected times, 8.3 s and 10.3 s.
        const int passengers = took < 9.3 ? 2 : 3;
        seen.insert(passengers);
        // For 3 passengers this gives 6 + 4.3 + 1/60, about 10.317 s, and the door check below
        // gives about 9.017 s. The tolerance of 0.05 s is three frames of 1/60 s, since the loop
        // can notice a change only at the end of a frame.
        EXPECT_NEAR(took, 2 * passengers + 4.3 + 1.0 / 60, 0.05) << "run " << run;
        EXPECT_NEAR(doorClosedAt, 2 * passengers + 3 + 1.0 / 60, 0.05) << "run " << run;
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3}));
}

// Both messages show for 3 s; a request while one is up is dropped, not queued.
struct MessageCase {
    // Member pointers to the request and its panel let one test body serve both messages; the name
    // becomes part of the test's name.
    const char* name;
    void (GameManager::*request)();
    Ref<GameObject> GameManager::*panel;
};

class MessageTest : public PassengersTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTest, ARequestWhileShownIsDropped) {
    const MessageCase c = GetParam();
    buildBusScene();
    startDriving(kLevel);
    GameManager& g = *gm;
    (g.*c.request)();
    EXPECT_TRUE(active(g.*c.panel));
    // Writes a mark over the text: if the second request were accepted and drew a new complaint,
    // the mark would be lost.
    g.passengersReactionText->text = "seen";
    runFor(2);
    (g.*c.request)();
    EXPECT_EQ(g.passengersReactionText->text, "seen");
    // This is 3.1 s after the first request and 1.1 s after the second. A second request that
    // restarted the 3 s would keep the panel up until 5 s and fail here.
    runFor(1.1);
    EXPECT_FALSE(active(g.*c.panel));
    (g.*c.request)();
    EXPECT_TRUE(active(g.*c.panel));
    runFor(3.1);
    EXPECT_FALSE(active(g.*c.panel));
    // Both flags must be clear whichever message was shown, as a flag left set would cause later
    // requests to be dropped.
    EXPECT_FALSE(g.panelShown);
    EXPECT_FALSE(g.tunnelPanelShown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageTest,
    testing::Values(MessageCase{"complaint", &GameManager::passengersReactionFunction, &GameManager::passengersReactionPanel},
                    MessageCase{"tunnel", &GameManager::tunnelMessageFunction, &GameManager::tunnelMessagePanel}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_F(PassengersTest, AComplaintShowsTheDrawnText) {
    buildBusScene();
    startDriving(kLevel);
    gm->passengersReactionFunction();
    // The drawn number is kept in the manager, so the test needs no fixed random seed: it checks
    // the range 0 to 9 and that the text matches, for example "complaint 4" for 4.
    const int r = gm->randomNumberForPassengersReactions;
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 10);
    EXPECT_EQ(gm->passengersReactionText->text, "complaint " + std::to_string(r));
}

TEST_F(PassengersTest, ASceneWithFewComplaintTextsLogsItAndKeepsComplaining) {
    buildBusScene();
    // With the list empty there is no text for the drawn number. The request must log one error
    // naming the list, still show the panel and clear its flag after 3 s, so that later complaints
    // are not blocked.
    gm->passengersReactions.clear();
    startDriving(kLevel);
    gm->passengersReactionFunction();
    EXPECT_TRUE(active(gm->passengersReactionPanel));
    EXPECT_EQ(errorCount(), 1);
    EXPECT_NE(errorsText().find("passengersReactions"), std::string::npos);
    runFor(3.1);
    EXPECT_FALSE(gm->panelShown);
}

// ---------------------------------------------------------------- a pick-up walked for real

// The bus stops with its door on the right; the passengers walk from the kerb through
// the door volumes to the inner cube, and nothing but the physics calls the steps.
class WalkingPickUpTest : public PassengersTest {
protected:
    // The volume is a child of the bus, so it travels along when the stop moves the bus into
    // place. The tag doubles as the object's name.
    GameObject& volume(const std::string& tag, Vector3 local, Vector3 size) {
        GameObject& v = object(tag, &theBus());
        v.tag = tag;
        v.transform().setLocalPosition(local);
        box(v, size, true);
        return v;
    }
    GameObject& walker(const std::string& name, Vector3 local) {
        GameObject& p = passenger(name, true);
        p.tag = "Passenger";
        // The position is relative to the stop, not to where the bus stands now. Walkers are
        // placed before the bus is moved there, and afterwards the same local numbers fit the
        // volumes on the bus.
        p.transform().setPosition(stopPose().transformPoint(local));
        box(p, {0.4f, 1.8f, 0.4f}, true);
        // Kinematic, so that the mover decides where the passenger goes and gravity or pushes do
        // not.
        p.addComponent<engine::Rigidbody>().isKinematic = true;
        p.addComponent<busline::CharacterCollision>();
        mover(&p).speed = 2;
        return p;
    }
    engine::Transform& stopPose() { return gm->firstTriggerCarPositionOnEachLevel.at(kLevel).deref(); }
};

TEST_F(WalkingPickUpTest, TwoPassengersBoardAndTheBusDrivesOn) {
    buildBusScene();
    // Local to the bus: x is its right side, z its length. The door is at z = 3.
    GameObject& carDoor = volume("Car Door", {2.2f, 0, 3}, {1, 2, 1.5f});
    volume("Bus Door", {1.2f, 0, 3}, {0.6f, 2, 1.5f});
    volume("Bus Inner Cube", {-0.6f, 0, 1}, {1, 2, 1});
    GameObject& enter = object("EnterPath", &theBus());
    // The path hangs on the bus and uses the same local space as the volumes: towards the car
    // door, then to the bus door at x = 1.2, then to the inner cube at x = -0.6, z = 1.
    for (Vector3 p : {Vector3{4, 0, 3}, Vector3{1.2f, 0, 3}, Vector3{-0.6f, 0, 1}})
        object("point", &enter).transform().setLocalPosition(p);
    controller->EnterPath = &enter.addComponent<engine::WaypointPath>();
    GameObject& first = walker("climber0", {5, 0, 3});
    // Starts 2 units behind the first passenger, which at speed 2 is about one second, so the two
    // arrive one after the other.
    GameObject& second = walker("climber1", {7, 0, 3});
    cutscenes->CharacterToClimb = {&first, &second};

    startDriving(kLevel);
    // Hidden beforehand, so that seeing the canvas at the end proves that the bus was handed back.
    gm->canvas->setActive(false);
    // The marker is put where the bus already stands, so contact comes within the next few frames
    // without driving. The rest of the test has no meaning if the stop did not start, hence the
    // ASSERT checks.
    GameObject& stop = marker("First Trigger", busPosition());
    frames(3);
    ASSERT_FALSE(stop.activeSelf());
    ASSERT_TRUE(kinematic(theBus()));

    runFor(3);
    EXPECT_FALSE(carDoor.activeSelf());
    EXPECT_TRUE(busDoorOpen());
    // Fifteen seconds in all, enough for both passengers to board, for the 2 s hand-back and for
    // the stop's own 10 s door wait, after which door() must be in its closed state.
    runFor(12);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FALSE(second.activeSelf());
    EXPECT_EQ(gm->noOfCharactersClimbed, 2);
    EXPECT_TRUE(active(gm->sittedpassenger.at(0)));
    EXPECT_FALSE(busDoorOpen());
    EXPECT_EQ(door().currentState(), "BusDoorClose");
    EXPECT_TRUE(active(gm->canvas));
    EXPECT_FALSE(kinematic(theBus()));
    EXPECT_TRUE(vehicle(theBus()).canControl);
    EXPECT_TRUE(childActive("Bus Side Camera"));
    EXPECT_FALSE(childActive("Trigger Camera"));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(WalkingPickUpTest, APassengerReachingTheBusDoorIsSeatedEvenIfItsAgentStillWalks) {
    buildBusScene();
    GameObject& busDoor = volume("Bus Door", {1.2f, 0, 3}, {0.6f, 2, 1.5f});
    startDriving(kLevel);
    GameObject& p = walker("walker", {9, 0, 9});
    auto& agent = p.addComponent<engine::NavMeshAgent>();
    // The target is far away, so the agent would still be walking when the passenger is moved into
    // the door volume by hand.
    agent.setDestination({1000, 0, 1000});
    frames(1);
    p.transform().setPosition(busDoor.transform().position());
    frames(3);
    // An agent left on would keep steering the passenger towards its target. The second position
    // check, one second later, confirms that the passenger stays on the seat.
    EXPECT_FALSE(agent.enabled());
    const Vector3 seat = theBus().transform().find("Passengerpositioninsidebus")->position();
    EXPECT_NEAR((p.transform().position() - seat).magnitude(), 0, 1e-4);
    runFor(1);
    EXPECT_NEAR((p.transform().position() - seat).magnitude(), 0, 1e-4);
}

}  // namespace
