/*
 * Brings tagged markers and obstacles onto the drivable bus and checks what its collision
 * controller does to the bus, the controls, the cut-scenes, the lives and the weather. Each test
 * builds the scene first, because the game manager and controller it adjusts exist only from then
 * on, and starts the level before it places a marker. Timed steps are checked shortly before and
 * shortly after they are due. Level numbers count from zero, so level 4 is the fifth.
 */
#include <cmath>
#include <string>

#include "platform/components/renderer.h"

#include "world/bus_scene.h"

using namespace world_testing;
using busline::GameManager;
namespace keys = busline::keys;

namespace {

class CarCollisionTest : public BusSceneTest {
protected:
    // Gives the level root of `level` the four parts a check-post level has.
    GameObject& afterPostPart(int level) {
        // The parts become children 0 to 3 of the level root, and the last one is returned. It is
        // the part that must appear once the check-post is over. The index is right only while the
        // root has no other children before them.
        GameObject& root = gm->levels.at(static_cast<std::size_t>(level)).deref();
        for (int i = 0; i < 4; ++i) inactive("part" + std::to_string(i), &root);
        return root.transform().child(3)->gameObject();
    }
    bool controlsShown() { return gm->drvcanvas->activeSelf(); }
    bool kinematicBus() { return kinematic(theBus()); }
};

// What a marker's tag starts, in the order the bus tests them.
enum class Started { Nothing, PickUp, PickUpWithDrop, Destination, LevelComplete, ParkingComplete, Post, Effect };
// One tag with what it must leave behind: whether the marker and the driving controls are hidden,
// and which step has begun. The two flags are separate because tags combine them freely; TRAIN
// hides only the marker, POST only the controls.
struct TriggerCase {
    const char* tag;
    bool markerHidden;
    bool controlsHidden;
    Started started;
};

// Runs one body for every tag and checks all outcomes each time, so a tag that also starts another
// tag's step fails too.
class TriggerRuleTest : public CarCollisionTest, public testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerRuleTest, EachTagStartsItsStep) {
    const TriggerCase c = GetParam();
    buildBusScene();
    GameObject& effect = object("effect", root.get());
    // With a single prefab in the list, an effect adds exactly one child to the bus, which the
    // child count below picks up.
    gm->prefabsToInstantiate = {&effect};
    startDriving(5);
    // Counted after the level has started and before the marker exists, so that children added by
    // the start are not taken for an effect.
    const int childrenBefore = theBus().transform().childCount();
    GameObject& m = marker(c.tag, busPosition());
    frames(3);

    EXPECT_EQ(!m.activeSelf(), c.markerHidden);
    EXPECT_EQ(!controlsShown(), c.controlsHidden);
    // lvl3trig shows the pick-up cameras as First Trigger does; only the dropped passengers on the
    // next line tell the two apart.
    EXPECT_EQ(active(controller->PickCams), c.started == Started::PickUp || c.started == Started::PickUpWithDrop);
    EXPECT_EQ(active(gm->lvl3DropPasengers.at(0)), c.started == Started::PickUpWithDrop);
    EXPECT_EQ(active(controller->DropCams), c.started == Started::Destination);
    // A completed level pays 200 and a completed parking 50; every other tag must leave the cash
    // at 0.
    EXPECT_EQ(cash(), c.started == Started::LevelComplete ? 200 : c.started == Started::ParkingComplete ? 50 : 0);
    EXPECT_EQ(theBus().activeSelf(), c.started != Started::Post);
    EXPECT_EQ(active(gm->CUTSCENES.at(5)), c.started == Started::Post);
    EXPECT_EQ(theBus().transform().childCount() - childrenBefore, c.started == Started::Effect ? 1 : 0);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

// The lower-case "first trigger" must do nothing, so tags are matched with their case. The challan
// row starts nothing because this test runs level 5, and its cut-scene belongs to level 4.
INSTANTIATE_TEST_SUITE_P(Tags, TriggerRuleTest,
                         testing::Values(TriggerCase{"TRAIN", true, false, Started::Nothing},
                                         TriggerCase{"First Trigger", true, true, Started::PickUp},
                                         TriggerCase{"Second Trigger", true, true, Started::Destination},
                                         TriggerCase{"Third Trigger", false, true, Started::LevelComplete},
                                         TriggerCase{"lvl3trig", false, true, Started::PickUpWithDrop},
                                         TriggerCase{"Parked", false, true, Started::ParkingComplete},
                                         TriggerCase{"challan", true, true, Started::Nothing},
                                         TriggerCase{"POST", false, true, Started::Post},
                                         TriggerCase{"pick", true, false, Started::Effect},
                                         TriggerCase{"Untagged", false, false, Started::Nothing},
                                         TriggerCase{"first trigger", false, false, Started::Nothing}));

TEST_F(CarCollisionTest, ChallanInTheFifthLevelPlaysThePostSceneForSevenSeconds) {
    buildBusScene();
    GameObject& part = afterPostPart(4);
    startDriving(4);
    // Made kinematic by hand so that the check at the end proves the sequence released the bus.
    theBus().getComponent<engine::Rigidbody>()->isKinematic = true;
    GameObject& m = marker("challan", busPosition());
    frames(3);
    EXPECT_FALSE(m.activeSelf());
    EXPECT_FALSE(controlsShown());
    EXPECT_TRUE(active(gm->CUTSCENES.at(5)));
    // 6.8 seconds is still inside the seven-second scene; the further 0.3 makes 7.1 and passes its
    // end.
    runFor(6.8);
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(part.activeSelf());
    runFor(0.3);
    EXPECT_TRUE(controlsShown());
    EXPECT_FALSE(active(gm->CUTSCENES.at(5)));
    EXPECT_FALSE(kinematicBus());
    EXPECT_TRUE(part.activeSelf());
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

class ChallanElsewhereTest : public CarCollisionTest, public testing::WithParamInterface<int> {};

// Outside level 4 the marker hides the controls and nothing brings them back. The bus stays
// kinematic as the test set it, which also keeps its position exactly equal for the last check.
TEST_P(ChallanElsewhereTest, OnlyHidesTheControls) {
    const int level = GetParam();
    buildBusScene();
    GameObject& part = afterPostPart(level);
    startDriving(level);
    theBus().getComponent<engine::Rigidbody>()->isKinematic = true;
    const Vector3 before = busPosition();
    marker("challan", busPosition());
    frames(3);
    // Eight seconds outlast the seven-second scene of level 4, so an ending that ran here by
    // mistake would show the controls or the level part.
    runFor(8);
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(active(gm->CUTSCENES.at(5)));
    EXPECT_FALSE(part.activeSelf());
    EXPECT_TRUE(kinematicBus());
    EXPECT_TRUE(theBus().activeSelf());
    EXPECT_EQ(busPosition(), before);
}

// Levels 3 and 5 lie on either side of the one level that plays the scene.
INSTANTIATE_TEST_SUITE_P(OtherLevels, ChallanElsewhereTest, testing::Values(0, 3, 5, 9));

TEST_F(CarCollisionTest, PostHoldsTheBusForTwentySecondsAndBringsItBackAtTheReturnPoint) {
    buildBusScene();
    GameObject& part = afterPostPart(6);
    startDriving(6);
    GameObject& m = marker("POST", busPosition());
    frames(3);
    EXPECT_FALSE(theBus().activeSelf());
    EXPECT_TRUE(kinematicBus());
    EXPECT_FALSE(controlsShown());
    EXPECT_TRUE(m.activeSelf());
    // The wait has to run on while the bus object itself is inactive. 19.8 seconds leave it away,
    // and 0.3 more make 20.1 and bring it back.
    runFor(19.8);
    EXPECT_FALSE(theBus().activeSelf());
    EXPECT_TRUE(active(gm->CUTSCENES.at(5)));
    runFor(0.3);
    EXPECT_TRUE(theBus().activeSelf());
    EXPECT_FALSE(kinematicBus());
    EXPECT_TRUE(controlsShown());
    EXPECT_FALSE(active(gm->CUTSCENES.at(5)));
    EXPECT_TRUE(part.activeSelf());
    const Vector3 p = busPosition();
    EXPECT_NEAR(p.x, -868, 1e-3);
    EXPECT_NEAR(p.y, 2.4, 1e-3);
    EXPECT_NEAR(p.z, -623, 1e-3);
    // The bus must also be turned on its return: it faces along negative x, whatever way it was
    // heading at the marker.
    const Vector3 ahead = theBus().transform().forward();
    EXPECT_NEAR(ahead.x, -1, 1e-4);
    EXPECT_NEAR(ahead.z, 0, 1e-4);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(CarCollisionTest, PostWaitsInScaledTimeSoAPausedGameKeepsTheBusAway) {
    buildBusScene();
    afterPostPart(6);
    startDriving(6);
    marker("POST", busPosition());
    frames(3);
    e().time().timeScale = 0;
    // Sixty seconds at time scale 0 add nothing to the wait. Only the later 19.5 and 0.6 seconds
    // count, together 20.1.
    runFor(60);
    EXPECT_FALSE(theBus().activeSelf());
    e().time().timeScale = 1;
    runFor(19.5);
    EXPECT_FALSE(theBus().activeSelf());
    runFor(0.6);
    EXPECT_TRUE(theBus().activeSelf());
}

TEST_F(CarCollisionTest, APostWithoutItsCutSceneStillBringsTheBusBackWithOneErrorEach) {
    buildBusScene();
    startDriving(6);
    // The check-post scene is entry 5, and a list cut to five keeps entries 0 to 4.
    gm->CUTSCENES.resize(5);  // no check-post cut-scene, and the level root has no parts
    marker("POST", busPosition());
    frames(3);
    EXPECT_FALSE(theBus().activeSelf());
    runFor(20.2);
    EXPECT_TRUE(theBus().activeSelf());
    EXPECT_TRUE(controlsShown());
    // One for the cut-scene at the marker, one each for the cut-scene and the level part
    // when the bus comes back.
    EXPECT_EQ(errorCount(), 3) << errorsText();
    EXPECT_NE(errorsText().find("CUTSCENES"), std::string::npos);
}

// Physical contacts: the bus is solid and dynamic, the obstacles solid and static.
TEST_F(CarCollisionTest, AccidentsAndTunnelsRaiseTheirMessages) {
    buildBusScene();
    startDriving(5);
    GameObject& accident = object("lorry", root.get());
    accident.tag = "Accident";
    box(accident, {2, 2, 2}, false);
    driveInto(accident);
    EXPECT_TRUE(active(gm->passengersReactionPanel));
    // Checked before the tunnel wall exists, so the accident alone must not raise the tunnel
    // message.
    EXPECT_FALSE(active(gm->tunnelMessagePanel));
    GameObject& tunnel = object("tunnel wall", root.get());
    tunnel.tag = "Tunnel";
    box(tunnel, {2, 2, 2}, false);
    driveInto(tunnel);
    EXPECT_TRUE(active(gm->tunnelMessagePanel));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(CarCollisionTest, AParkingCollisionCostsALifeAndFlashesTheObstacleRedThenWhite) {
    buildBusScene();
    startDriving(5);
    gm->lives = 4;
    GameObject& cone = object("cone", root.get());
    cone.tag = "Parking Collision";
    box(cone, {2, 2, 2}, false);
    auto& renderer = cone.addComponent<engine::Renderer>();
    // Blue differs from both red and white, so each colour change is visible, and the final white
    // shows that the old colour is not restored.
    renderer.material()->color = engine::Color{0, 0, 1, 1};
    auto& animator = animatorWith(cone, {"Wobble"});
    driveInto(cone);
    EXPECT_EQ(gm->lives, 3);
    EXPECT_EQ(renderer.material()->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(animator.enabled());
    runFor(2.1);
    EXPECT_EQ(renderer.material()->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(CarCollisionTest, AParkingCollisionWithABareObstacleOnlyCostsTheLife) {
    buildBusScene();
    startDriving(5);
    gm->lives = 2;
    GameObject& post = object("turnoff", root.get());
    post.tag = "Parking Collision";
    box(post, {2, 2, 2}, false);
    driveInto(post);
    // Runs past the two-second flash, so a later step that needed the absent renderer or animator
    // would log an error.
    runFor(3);
    EXPECT_EQ(gm->lives, 1);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

struct WeatherCase {
    int mode;
    bool rain, snow, loopGoesOn;
};

// Covers both the start of the weather and its repeat, since a mode may keep the loop running
// without showing rain or snow, as mode 4 does.
class WeatherTest : public CarCollisionTest, public testing::WithParamInterface<WeatherCase> {};

TEST_P(WeatherTest, TheModeKeepsItsWeatherOnEveryTwentyTwoSeconds) {
    const WeatherCase c = GetParam();
    buildBusScene();
    controller->rain = &inactive("rain", root.get());
    gm->SnowInCam = &inactive("snow", root.get());
    startDriving(5, c.mode);
    EXPECT_EQ(active(controller->rain), c.rain);
    EXPECT_EQ(active(gm->SnowInCam), c.snow);
    EXPECT_EQ(controller->runningSequences() == 1, c.loopGoesOn);
    // Both effects are switched off by hand, so only the loop can bring one back. At 21.5 seconds
    // the rain is still off; one more second passes the 22.
    controller->rain->setActive(false);
    gm->SnowInCam->setActive(false);
    runFor(21.5);
    EXPECT_FALSE(active(controller->rain));
    runFor(1);
    EXPECT_EQ(active(controller->rain), c.rain);
    EXPECT_EQ(active(gm->SnowInCam), c.snow);
}

INSTANTIATE_TEST_SUITE_P(Modes, WeatherTest,
                         testing::Values(WeatherCase{0, true, false, true}, WeatherCase{1, false, false, false},
                                         WeatherCase{2, false, true, true}, WeatherCase{4, false, false, true}));

TEST_F(CarCollisionTest, ParkingLevelsRunNoWeather) {
    buildBusScene();
    controller->rain = &inactive("rain", root.get());
    gm->carToPlay.at(0)->setActive(true);
    // Type 1 is parking. Mode 0 brings rain in a driving level, so here it is the type that keeps
    // the weather away.
    choose(1, 0, 0);
    startLevel();
    frames(2);
    EXPECT_FALSE(active(controller->rain));
    EXPECT_EQ(controller->runningSequences(), 0u);
}

TEST_F(CarCollisionTest, TheLastBusToStartIsTheInstance) {
    buildBusScene();
    GameObject& other = bus(1);
    // The second controller is added before the level starts, yet it must not become the instance
    // until its bus is activated; then it replaces the first.
    auto& second = other.addComponent<busline::CarCollisionController>();
    startDriving(5);
    EXPECT_EQ(busline::CarCollisionController::_Instance.get(), controller.get());
    other.setActive(true);
    frames(1);
    EXPECT_EQ(busline::CarCollisionController::_Instance.get(), &second);
}

}  // namespace
