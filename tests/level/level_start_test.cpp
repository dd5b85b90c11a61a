/*
 * Starts levels from saved choices and checks the state the game manager leaves behind: which bus,
 * level root, canvas and cameras are active, how lives, clock and engine sound are set, and which
 * errors are logged. The usual order is build() for the scene, choose() and store() for the saved
 * values, startLevel(), and then frames() or runFor() to let time pass before the checks. State
 * that a start or a button should change is first put into the opposite condition, so that the
 * change can be seen. The last test leaves out build() and startLevel() and gets its manager from
 * a scene in JSON text.
 */
#include <algorithm>

#include "platform/components/animator.h"
#include "platform/services/application.h"
#include "platform/traffic/waypoint_mover.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_settings.h"

#include "level/level_fixture.h"
#include "world/level_cutscene_manager.h"

using namespace level_testing;
using busline::GameManager;
namespace keys = busline::keys;

namespace {

class LevelStartTest : public LevelTest {};

// Which opening a saved choice gets: a cut-scene shows its object and leaves the level
// root to the timeline; a direct start shows the level root and the controls canvas; the
// beach shows its level root and waits for its cut-scene manager.
enum class Opening { CutScene, Direct, Beach };
// Both numbers count from 0. The level indexes gm->levels, and gm->CUTSCENES too when it is below
// 6.
struct OpeningCase {
    int mode, level;
    Opening opening;
};

class OpeningTest : public LevelTest, public testing::WithParamInterface<OpeningCase> {};

// The type passed to choose() is 0, a driving level, and the bus is left out, which must give bus
// 0. For {4, 7, Beach} the cut-scene check is false because 7 is not below 6, the root of level 7
// must be active and the canvas must still be hidden.
TEST_P(OpeningTest, TheSavedChoicePicksTheOpening) {
    const OpeningCase c = GetParam();
    build();
    choose(0, c.mode, c.level);
    startLevel();
    frames(1);
    // The range test has to come first: && stops there for levels 6 and up, so at() is not asked
    // for an index such as 9, where it would throw if the list is shorter.
    const bool cutSceneShown = c.level < 6 && active(gm->CUTSCENES.at(static_cast<std::size_t>(c.level)));
    EXPECT_EQ(cutSceneShown, c.opening == Opening::CutScene);
    EXPECT_EQ(active(gm->levels.at(static_cast<std::size_t>(c.level))), c.opening != Opening::CutScene);
    EXPECT_EQ(active(gm->canvas), c.opening == Opening::Direct);
    EXPECT_TRUE(active(gm->carToPlay.at(0)));
    EXPECT_EQ(GameManager::CurrentBus.get(), &bus(0));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

// The cases sit near the borders between the openings: level 4 of mode 3 still has a cut-scene
// while level 5 of mode 0 starts directly. Mode 4 gets the beach opening for level 0 as well as
// level 7, so there the mode decides and not the level.
INSTANTIATE_TEST_SUITE_P(Openings, OpeningTest,
                         testing::Values(OpeningCase{0, 0, Opening::CutScene}, OpeningCase{3, 4, Opening::CutScene},
                                         OpeningCase{0, 5, Opening::Direct}, OpeningCase{2, 9, Opening::Direct},
                                         OpeningCase{4, 0, Opening::Beach}, OpeningCase{4, 7, Opening::Beach}));

// The last argument of choose() picks the bus, here bus 1, so bus 0 must end up inactive. A start
// that ignored the saved bus would pass with bus 0 and fail here.
TEST_F(LevelStartTest, ADrivingStartPlacesTheChosenBusAndResetsTheLevelStatics) {
    build();
    choose(0, 0, 6, 0, 1);
    store().setFloat(keys::Volume, 0.25f);
    // These values live outside the manager object, so an earlier level can leave them behind.
    // Setting them to true, 400 and 9 makes the reset to false, 50 and 0 visible.
    busline::paidStops().tollPaid = true;
    GameManager::LevelFixedReward = 400;
    GameManager::RemainingTime = 9;
    startLevel();
    frames(1);
    EXPECT_EQ(bus(1).transform().position(), (engine::Vector3{160, 0, 5}));
    EXPECT_TRUE(bus(1).activeSelf());
    EXPECT_FALSE(bus(0).activeSelf());
    // The label counts from 1 and the saved index from 0, so index 6 reads as 7.
    EXPECT_EQ(gm->levelNumberText->text, "Level No 7");
    EXPECT_EQ(engine::VehicleSettings::activePlayerVehicle.get(), &vehicle(bus(1)));
    EXPECT_FALSE(busline::paidStops().tollPaid);
    EXPECT_EQ(GameManager::LevelFixedReward, 50);
    EXPECT_EQ(GameManager::RemainingTime, 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.25f);
    EXPECT_FLOAT_EQ(gm->volumeSlider->value(), 0.25f);
    EXPECT_TRUE(active(gm->DayEnv));
    EXPECT_FALSE(active(gm->drvcanvas));  // the driving controls wait for the engine start
}

// A saved level index at the top of the 32-bit range: the label counts on past it (no
// overflow) and the level itself is refused with an error naming the key.
TEST_F(LevelStartTest, TheLevelLabelOfTheHighestSavedIndexDoesNotOverflow) {
    build();
    choose(0, 0, 2147483647);
    startLevel();
    EXPECT_EQ(gm->levelNumberText->text, "Level No 2147483648");
    // More than one error is accepted here, unlike in BadIndexTest, which wants exactly one. What
    // matters is that the key is named.
    EXPECT_GE(errorCount(), 1);
    EXPECT_NE(errorsText().find("\"LevelToPlay\""), std::string::npos) << errorsText();
}

// Level four is saved index 3. The two waits sit on either side of the 16 s mark: at 15.9 s the
// level root is still hidden, and at 16.1 s the root and the driving camera are on and the
// cut-scene is off.
TEST_F(LevelStartTest, LevelFourHoldsItsCutSceneAtHalfSpeedForSixteenSeconds) {
    build();
    choose(0, 1, 3);
    startLevel();
    EXPECT_TRUE(active(gm->CUTSCENES.at(3)));
    EXPECT_DOUBLE_EQ(gm->director.at(3)->rootSpeed(), 0.5);
    EXPECT_FALSE(active(gm->drvCamera));
    runFor(15.9);
    EXPECT_FALSE(active(gm->levels.at(3)));
    runFor(0.2);
    EXPECT_TRUE(active(gm->levels.at(3)));
    EXPECT_FALSE(active(gm->CUTSCENES.at(3)));
    EXPECT_TRUE(active(gm->drvCamera));
}

// Type 1 is parking. It takes its level from the fourth argument (3) and its bus from the fifth
// (1); the third argument, the driving level, plays no part in these checks.
TEST_F(LevelStartTest, ParkingStartsWithFourLivesNoClockAndASlowBus) {
    build();
    choose(1, 0, 0, 3, 1);
    startLevel();
    frames(2);
    EXPECT_EQ(gm->lives, 4);
    EXPECT_EQ(gm->livesText->text, "4");
    EXPECT_TRUE(active(gm->livesPanel));
    EXPECT_FALSE(active(gm->timerPanel));
    // The clock's flag is set although the timer panel stays hidden, so neither can be read as a
    // sign of the other.
    EXPECT_TRUE(clock->istimerstart);
    // Parking has its own row of buses: parkingBus(1) is expected on the start position, not
    // bus(1) of the driving levels.
    GameObject& parked = parkingBus(1);
    EXPECT_TRUE(parked.activeSelf());
    EXPECT_EQ(parked.transform().position(), (engine::Vector3{-70, 0, 5}));
    EXPECT_FLOAT_EQ(vehicle(parked).maxspeed, 60);
    EXPECT_TRUE(active(gm->parkingLevels.at(3)));
    // The camera component sits two levels below the rig, reached through the first child each
    // time. Putting another object ahead of it in the fixture would break this lookup.
    GameObject& camera = gm->drvCamera->transform().child(0)->child(0)->gameObject();
    EXPECT_FLOAT_EQ(camera.getComponent<engine::Camera>()->farClipPlane, 500);
    EXPECT_FALSE(camera.getComponent<busline::differentCameraFar>()->enabled());
    const auto& floor = gm->parkingPlanes.at(3)->getComponent<engine::Renderer>()->sharedMaterial;
    ASSERT_NE(floor, nullptr);
    // Which material the floor gets is not fixed by the test, so it accepts whichever entry of
    // planeMaterials was used. The null check before it stops the test early if no material was
    // set.
    EXPECT_NE(std::find(gm->planeMaterials.begin(), gm->planeMaterials.end(), floor), gm->planeMaterials.end());
    EXPECT_EQ(engine::application::sleepTimeout(), engine::Application::kNeverSleep);
}

// The four supported pairs of control side and steering, and one the layout ignores.
TEST_F(LevelStartTest, TheControlLayoutFollowsTheSavedSideAndSteering) {
    // From gas onwards the numbers are indices into controllableButtonsToAssign, and -1 means that
    // the slot must stay empty. Arrow layouts leave the wheel empty, and wheel layouts leave left
    // and right empty.
    struct Case {
        int side, steering;
        int cluster;  // 0 arrows left, 1 arrows right, 2 wheel left, 3 wheel right, -1 none
        engine::MobileController type;
        int gas, brake, right, left, wheel, handbrake;
    };
    // Reading the fourth row: side 1 with steering 0 shows only the right-hand wheel cluster (3),
    // with gas on button 11, brake on 12, the wheel on 13 and the handbrake on 17.
    const Case cases[] = {
        {0, 1, 0, engine::MobileController::TouchScreen, 0, 1, 2, 3, -1, 14},
        {1, 1, 1, engine::MobileController::TouchScreen, 4, 5, 6, 7, -1, 15},
        {0, 0, 2, engine::MobileController::SteeringWheel, 8, 9, -1, -1, 10, 16},
        {1, 0, 3, engine::MobileController::SteeringWheel, 11, 12, -1, -1, 13, 17},
        {2, 0, -1, engine::MobileController::Gyro, -1, -1, -1, -1, -1, -1},
    };
    build();
    auto& controls = *gm->canvas->getComponent<engine::MobileControls>();
    // An index of -1 becomes an empty reference, so expected empty slots go through the same
    // comparison as filled ones.
    auto control = [&](int i) { return i < 0 ? Ref<GameObject>() : gm->controllableButtonsToAssign.at(i); };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " steering " + std::to_string(c.steering));
        // The cases share one scene, so the slots are emptied each round; otherwise a button left
        // by the previous case could hide a missing assignment.
        controls.gas = controls.brake = controls.left = controls.right = controls.steeringWheel = controls.handbrake = {};
        // None of the four supported pairs expects Gyro, so for them it must be replaced. The
        // ignored pair expects it to survive, which shows that the type was not touched.
        engine::VehicleSettings::mobileController = engine::MobileController::Gyro;
        store().setInt(keys::DriveModeToPlay, c.side);
        store().setInt(keys::SteeringModeToPlay, c.steering);
        // The layout is applied by a direct call, without starting the level, so it has to read
        // the two saved values again on each call.
        gm->checkDrivingModePreference();
        const Ref<GameObject> clusters[] = {gm->controllableButtonsLeft, gm->controllableButtonsRight, gm->steeringModeLeft,
                                            gm->steeringModeRight};
        // All four clusters are checked in each round. For the last case k == -1 is false
        // throughout, so even the cluster shown by the case before it must be hidden again.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(active(clusters[k]), k == c.cluster) << "cluster " << k;
        EXPECT_EQ(engine::VehicleSettings::mobileController, c.type);
        EXPECT_TRUE(controls.gas == control(c.gas));
        EXPECT_TRUE(controls.brake == control(c.brake));
        EXPECT_TRUE(controls.right == control(c.right));
        EXPECT_TRUE(controls.left == control(c.left));
        EXPECT_TRUE(controls.steeringWheel == control(c.wheel));
        EXPECT_TRUE(controls.handbrake == control(c.handbrake));
    }
}

class UnlimitedFuelTest : public LevelTest, public testing::WithParamInterface<int> {};

// The parameter is the level type, 0 for driving and 1 for parking. Both run with the same saved
// flag, so a difference in the pumps can come only from the type.
TEST_P(UnlimitedFuelTest, UnlimitedFuelHidesThePumpsOfDrivingLevelsOnly) {
    const int type = GetParam();
    build();
    choose(type, 0, 6);
    store().setInt(keys::UnlimitedFuel, 1);
    startLevel();
    frames(2);
    EXPECT_EQ(active(gm->FuelPumpsTriggers.at(0)), type == 1);
    EXPECT_EQ(active(gm->FuelPumpsTriggers.at(1)), type == 1);
}

INSTANTIATE_TEST_SUITE_P(DrivingAndParking, UnlimitedFuelTest, testing::Values(0, 1));

// A saved index the scene has no content for: one error naming the key, its value and
// the array; the game keeps running and the stored value is left alone.
struct BadIndexCase {
    // The type decides which saved indices are used: the parking level is tested with type 1, the
    // driving level and the mode with type 0.
    int type;
    const char* key;
    int value;
    const char* array;  // nullptr: nothing is indexed by it, so nothing to report
};

class BadIndexTest : public LevelTest, public testing::WithParamInterface<BadIndexCase> {};

TEST_P(BadIndexTest, ASavedIndexOutsideTheSceneLogsOneErrorAndTheFrameGoesOn) {
    const BadIndexCase c = GetParam();
    build();
    choose(c.type, 0, 6);
    // choose() has just written usable values, and this overwrites one of them. With a single bad
    // index in the store, the count of one error can be tied to it.
    store().setInt(c.key, c.value);
    startLevel();
    // Thirty frames give an error that is repeated every frame the chance to show up: the count
    // would then be above 1.
    frames(30);
    // Builds the text expected in the log, for example "LevelToPlay" = 12 for the second case,
    // with the quotes around the key.
    const std::string quoted = std::string("\"") + c.key + "\" = " + std::to_string(c.value);
    if (c.array) {
        EXPECT_EQ(errorCount(), 1) << errorsText();
        EXPECT_NE(errorsText().find(quoted), std::string::npos) << errorsText();
        EXPECT_NE(errorsText().find(c.array), std::string::npos) << errorsText();
    } else {
        EXPECT_EQ(errorCount(), 0) << errorsText();
    }
    EXPECT_EQ(store().getInt(c.key), c.value);
}

// The driving level is expected to be reported against taxiStartPositions, so if another array
// logged the same index first or as well, that row would fail. The value -1 covers the lower end
// of the range. Mode 9 has no array and must pass without an error.
INSTANTIATE_TEST_SUITE_P(SavedIndices, BadIndexTest,
                         testing::Values(BadIndexCase{0, keys::BusToPlayInGame, 7, "carToPlay"},
                                         BadIndexCase{0, keys::LevelToPlay, 12, "taxiStartPositions"},
                                         BadIndexCase{1, keys::ParkingLevelToPlay, -1, "parkingLevels"},
                                         BadIndexCase{1, keys::BusToPlayInGame, 2, "parkingBusToPlay"},
                                         BadIndexCase{0, keys::ModeToPlay, 9, nullptr}));

TEST_F(LevelStartTest, SkippingFollowsTheScriptedCarInSomeOpeningsAndHidesTheCutSceneInOthers) {
    build();
    // The scripted car gets a mover, an animator that is switched off and a sound source that is
    // on, so that the skip has something to change: it must turn the animator on, the sound off
    // and move the mover on to waypoint 12.
    GameObject& car = object("ScriptedCar", root.get());
    auto& mover = car.addComponent<engine::WaypointMover>();
    auto& animator = car.addComponent<engine::Animator>();
    animator.setEnabled(false);
    gm->carsc = &car;
    gm->csrsourc = &car.addComponent<engine::AudioSource>();
    gm->FadePanel = &object("Fade", root.get()).addComponent<engine::Animator>();
    choose(0, 3, 0);
    startLevel();
    gm->SkipCs();
    EXPECT_EQ(mover.currentWaypoint, 12);
    EXPECT_TRUE(animator.enabled());
    EXPECT_FALSE(gm->csrsourc->enabled());
    EXPECT_TRUE(active(gm->CUTSCENES.at(0)));  // the car's cut-scene goes on
    EXPECT_TRUE(active(gm->levels.at(0)));
    EXPECT_TRUE(active(gm->drvCamera));
    EXPECT_FALSE(kinematic(bus(0)));
    EXPECT_TRUE(gm->FadePanel->gameObject().activeSelf());
    // The fade panel comes on with the skip and has to be gone again by 2.1 s.
    runFor(2.1);
    EXPECT_FALSE(gm->FadePanel->gameObject().activeSelf());

    // The saved choice changes without a new start, so this half expects SkipCs() to go by the
    // values stored when it is called. Cut-scene 2 is switched on by hand because its level was
    // not started.
    store().setInt(keys::ModeToPlay, 0);
    store().setInt(keys::LevelToPlay, 2);
    gm->CUTSCENES.at(2)->setActive(true);
    gm->SkipCs();
    EXPECT_FALSE(active(gm->CUTSCENES.at(2)));
}

TEST_F(LevelStartTest, TheEngineSoundProfilesWriteTheBusesSoundRange) {
    build();
    choose(0, 0, 6);
    startLevel();
    // Gathers the four values in a fixed order, lowest and highest pitch and then lowest and
    // highest volume, which the expected lists below must follow.
    auto range = [&](GameObject& b) {
        auto& v = vehicle(b);
        return std::vector<float>{v.minEngineSoundPitch, v.maxEngineSoundPitch, v.minEngineSoundVolume, v.maxEngineSoundVolume};
    };
    gm->playCarSounds();
    EXPECT_EQ(range(bus(0)), (std::vector<float>{0.65f, 1.65f, 0.05f, 0.6f}));
    gm->playDimCarSound();
    // The dim profile is a quarter of the full one: 0.65 / 4 = 0.1625 and 0.6 / 4 = 0.15. The
    // comparison is exact, which works because dividing a float by 4 changes only its exponent.
    EXPECT_EQ(range(bus(0)), (std::vector<float>{0.1625f, 0.4125f, 0.0125f, 0.15f}));
    gm->stopCarSound();
    EXPECT_EQ(range(bus(0)), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(LevelStartTest, TheBeachStartsFromItsCutSceneManagerAndItsSkipJumpsToTheEnd) {
    build();
    GameObject& opening = object("BeachOpening", root.get());
    auto& timeline = opening.addComponent<engine::PlayableDirector>();
    timeline.playOnAwake = false;
    timeline.duration = 12;
    auto& manager = object("Cutscenes", root.get()).addComponent<busline::LevelCutsceneManager>();
    manager.StartCS = &opening;
    manager.startCSbool = true;  // the opening plays
    choose(0, 4, 1);
    startLevel();
    frames(1);
    EXPECT_FALSE(active(gm->canvas));
    // Cleared by hand so that the true value checked after the skip must have been set by
    // SkipBeachCS().
    manager.startCSbool = false;
    gm->SkipBeachCS();
    EXPECT_TRUE(manager.startCSbool);
    // The skip stops 0.1 s short of the end of the 12 s timeline, at 11.9, rather than on the end
    // itself.
    EXPECT_NEAR(timeline.time(), 11.9, 1e-6);

    // Marks the toll as paid, since the beach start, called directly here, must reset it as the
    // driving start does.
    busline::paidStops().tollPaid = true;
    gm->startBeachLvl();
    EXPECT_FALSE(busline::paidStops().tollPaid);
    EXPECT_TRUE(active(gm->drvCamera));
    EXPECT_TRUE(active(gm->canvas));
    EXPECT_TRUE(active(gm->drvcanvaspanels));
    EXPECT_TRUE(vehicle(bus(0)).engineRunning);
    // The engine is running but silent at this point, so a maximum volume of 0 does not mean that
    // the engine is off.
    EXPECT_FLOAT_EQ(vehicle(bus(0)).maxEngineSoundVolume, 0);
}

// The panel sets the time scale to 0, so a wait counted in scaled time would not end. It must
// count real time: the panel is still up at 1.4 s and gone at 1.6 s, with the scale back at 1.
TEST_F(LevelStartTest, TheTrafficFinePanelHoldsTheGameForOneAndAHalfRealSeconds) {
    build();
    choose(0, 0, 6);
    gm->cahllanPanel = &inactive("Fine", root.get());
    startLevel();
    gm->cahllanPanelfun();
    EXPECT_DOUBLE_EQ(e().time().timeScale, 0);
    EXPECT_TRUE(active(gm->cahllanPanel));
    runFor(1.4);
    EXPECT_TRUE(active(gm->cahllanPanel));
    runFor(0.2);
    EXPECT_FALSE(active(gm->cahllanPanel));
    EXPECT_DOUBLE_EQ(e().time().timeScale, 1);
}

// The panel is already open when the level starts, and the clock must stay off until its button is
// pressed. The 1.65 checked at the end is the top pitch of the full profile that playCarSounds()
// sets.
TEST_F(LevelStartTest, TheStartObjectiveStartsTheClockWithTheNormalEngineSound) {
    build();
    choose(0, 2, 7);
    gm->startGameObjectivePanel->setActive(true);
    startLevel();
    frames(1);
    EXPECT_FALSE(clock->istimerstart);
    gm->onStartGameObjectiveOkButtonClick();
    EXPECT_FALSE(active(gm->startGameObjectivePanel));
    EXPECT_TRUE(clock->istimerstart);
    EXPECT_FLOAT_EQ(vehicle(bus(0)).maxEngineSoundPitch, 1.65f);
}

// The scene names the controller's fields and binds its operations by name.
TEST_F(LevelStartTest, ASceneFileBuildsADrivingLevelAndBindsTheEndButtons) {
    // The choice is saved before the scene is loaded because this test makes no startLevel() call:
    // the manager starts from the loaded scene. Index 5 is the last of the six levels listed
    // there.
    choose(0, 0, 5);
    // A "#id" value refers to the object with that id, and "#gm:GameManager" to a component on it.
    // The six start positions share one object at (3, 0, 4), which is where the bus must end up.
    auto problems = loadText(R"({"format":1,"name":"driving","objects":[
        {"id":"gm","name":"GameManager","components":[{"type":"GameManager",
            "carToPlay":["#bus"],"levels":["#l0","#l1","#l2","#l3","#l4","#l5"],
            "taxiStartPositions":["#s","#s","#s","#s","#s","#s"],"drvCamera":"#rig","canvas":"#canvas",
            "drvcanvaspanels":"#panels","adssssss":"#ads","levelNumberText":"#label"}]},
        {"id":"bus","name":"Bus","active":false,"components":[{"type":"Rigidbody"},{"type":"VehicleController"}]},
        {"id":"s","name":"Start","position":[3,0,4]},
        {"id":"l0","active":false},{"id":"l1","active":false},{"id":"l2","active":false},
        {"id":"l3","active":false},{"id":"l4","active":false},{"id":"l5","name":"Level6","active":false},
        {"id":"rig","name":"Rig","components":[{"type":"VehicleCamera"}]},
        {"id":"canvas","active":false,"components":[{"type":"MobileControls"}]},
        {"id":"panels","active":false},{"id":"ads","name":"Ads","active":false},
        {"id":"label","components":[{"type":"Text"}]},
        {"id":"clock","components":[{"type":"TimeManager"},{"type":"LevelClock"}]},
        {"id":"next","name":"Next","components":[{"type":"Button","onClick":[{"target":"#gm:GameManager","method":"next"}]}]}]})");
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    frames(2);
    EXPECT_EQ(errorCount(), 0) << errorsText();
    ASSERT_TRUE(GameManager::instance);
    EXPECT_TRUE(e().findByPath("/Level6")->activeSelf());
    EXPECT_EQ(e().findByPath("/Bus")->transform().position(), (engine::Vector3{3, 0, 4}));
    EXPECT_EQ(GameManager::instance->levelNumberText->text, "Level No 6");
    EXPECT_TRUE(busline::TimeManager::instance);
    // The press goes through the binding read from the scene, which names the method as text. A
    // method name that no longer resolved would leave nextbool and the ads object unchanged.
    e().findByPath("/Next")->getComponent<engine::Button>()->press();
    EXPECT_TRUE(GameManager::instance->nextbool);
    EXPECT_TRUE(e().findByPath("/Ads")->activeSelf());
}

}  // namespace
