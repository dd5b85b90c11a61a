/*
 * Tests a roadside marker that acts once when the bus meets it: it can show an object, hold or
 * free the bus, move it to a pose, or run the timed pumpkin sequence. Most tests build the bus
 * scene, configure the marker, call startDriving and then driveInto. The enable lists and the snow
 * switch are tested apart from that contact.
 */
#include "world/trigger_script.h"

#include <memory>

#include "world/bus_scene.h"

using namespace world_testing;

namespace {

class TriggerScriptTest : public BusSceneTest {
protected:
    // The marker waits at z -500, out of the bus's way until driveInto is called.
    busline::TriggerScript& oneShot(const std::string& tag = "Untagged") {
        GameObject& m = marker(tag, {0, 0, -500});
        return m.addComponent<busline::TriggerScript>();
    }
    // The order of the children matters: index 0 is the whole pumpkin and index 1 the smashed one,
    // and child() looks them up by index.
    GameObject& pumpkin() {
        GameObject& p = inactive("Pumpkin", root.get());
        inactive("whole", &p);
        inactive("smashed", &p);
        return p;
    }
    bool child(GameObject& g, int i) { return g.transform().child(i)->gameObject().activeSelf(); }
    // Separates the two by moving the marker back, not the bus.
    void driveOut(GameObject& m) {
        m.transform().setPosition({0, 0, -500});
        frames(3);
    }
};

TEST_F(TriggerScriptTest, FiresOnceForTheBusOnly) {
    buildBusScene();
    auto& t = oneShot();
    GameObject& shown = inactive("roadworks", root.get());
    t.onTriggerEnterObject = &shown;
    t.kinimaticPlayer = true;
    startDriving();

    // The car is placed right on the waiting marker. This has to come before the bus, as a marker
    // that has fired would ignore the car anyway.
    GameObject& car = object("car", root.get());
    car.addComponent<engine::Rigidbody>();
    box(car, {1, 1, 1}, false);
    car.transform().setPosition({0, 0, -500});
    frames(3);
    EXPECT_FALSE(shown.activeSelf());

    driveInto(t.gameObject());
    auto* collider = t.getComponent<engine::BoxCollider>();
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_TRUE(kinematic(theBus()));
    EXPECT_FALSE(collider->isTrigger);
    EXPECT_FALSE(collider->enabled());

    // Both effects are undone by hand, so a second firing would show up as the object visible or
    // the bus held again.
    shown.setActive(false);
    theBus().getComponent<engine::Rigidbody>()->isKinematic = false;
    driveOut(t.gameObject());
    driveInto(t.gameObject());
    EXPECT_FALSE(shown.activeSelf());
    EXPECT_FALSE(kinematic(theBus()));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(TriggerScriptTest, FreesTheBusAndPutsItAtTheGivenPose) {
    buildBusScene();
    auto& t = oneShot();
    GameObject& pose = object("pose", root.get());
    pose.transform().setPosition({40, 1, -20});
    pose.transform().setEulerAngles({0, 180, 0});
    t.PlayerPos = &pose.transform();
    t.PlayerPosbool = true;
    startDriving();
    // Held by hand here, with kinimaticPlayer left alone, so that the check below proves the
    // marker frees the bus.
    theBus().getComponent<engine::Rigidbody>()->isKinematic = true;
    driveInto(t.gameObject());
    EXPECT_FALSE(kinematic(theBus()));
    EXPECT_NEAR(busPosition().x, 40, 1e-4);
    EXPECT_NEAR(busPosition().z, -20, 1e-4);
    // A yaw of 180 degrees turns forward from +z to -z.
    EXPECT_NEAR(theBus().transform().forward().z, -1, 1e-4);
}

TEST_F(TriggerScriptTest, ThePumpkinFallsOnTheBusInItsSteps) {
    buildBusScene();
    auto& t = oneShot();
    GameObject& p = pumpkin();
    t.Pumpkin = &p;
    t.Pumpkinbool = true;
    t.kinimaticPlayer = true;
    startDriving();
    driveInto(t.gameObject());

    const Vector3 at = p.transform().position();
    EXPECT_NEAR(at.x, busPosition().x, 1e-4);
    EXPECT_NEAR(at.y, busPosition().y + 10, 1e-4);
    EXPECT_NEAR(at.z, busPosition().z, 1e-4);
    EXPECT_NEAR(p.transform().forward().x, theBus().transform().forward().x, 1e-4);
    EXPECT_TRUE(p.activeSelf());
    EXPECT_TRUE(child(p, 0));
    EXPECT_FALSE(child(p, 1));
    EXPECT_TRUE(kinematic(theBus()));

    // The waits bracket each step between two checks. Counted from here, the pumpkin is smashed
    // between 1.1 and 1.2 s, the bus is freed between 2.1 and 2.2 s, and the pumpkin is hidden
    // between 10.1 and 10.2 s. Changing one wait shifts the later checks.
    runFor(1.1);  // the bus drove in about 1.1 s ago
    EXPECT_TRUE(child(p, 0));
    runFor(0.1);
    EXPECT_FALSE(child(p, 0));
    EXPECT_TRUE(child(p, 1));
    EXPECT_TRUE(kinematic(theBus()));
    runFor(0.9);  // about 2.1 s
    EXPECT_TRUE(kinematic(theBus()));
    runFor(0.1);
    EXPECT_FALSE(kinematic(theBus()));
    runFor(7.9);  // about 10.1 s
    EXPECT_TRUE(p.activeSelf());
    EXPECT_TRUE(child(p, 1));
    runFor(0.1);
    EXPECT_FALSE(p.activeSelf());
    EXPECT_FALSE(child(p, 1));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

TEST_F(TriggerScriptTest, APumpkinWithoutItsSecondPartStillLetsTheBusGo) {
    buildBusScene();
    auto& t = oneShot();
    GameObject& p = inactive("Pumpkin", root.get());
    inactive("whole", &p);
    t.Pumpkin = &p;
    t.Pumpkinbool = true;
    t.kinimaticPlayer = true;
    startDriving();
    driveInto(t.gameObject());
    // Runs past the last step, at a little over 10 s. The missing child must log its errors
    // without ending the sequence, or the bus would stay held.
    runFor(11);
    EXPECT_FALSE(kinematic(theBus()));
    EXPECT_FALSE(p.activeSelf());
    EXPECT_EQ(errorCount(), 2) << errorsText();  // the second part, shown and hidden
}

TEST_F(TriggerScriptTest, EnableAndDisableFireTheirLists) {
    buildBusScene();
    auto& t = oneShot();
    // The counts outlive the test body: the engine's teardown disables the marker again.
    auto enabled = std::make_shared<int>(0), disabled = std::make_shared<int>(0);
    // Added before startDriving, so the first enabling counted comes after this point.
    t.onenable.addListener([enabled] { ++*enabled; });
    t.onDisenable.addListener([disabled] { ++*disabled; });
    startDriving();
    EXPECT_EQ(*enabled, 1);
    t.gameObject().setActive(false);
    EXPECT_EQ(*disabled, 1);
    t.gameObject().setActive(true);
    EXPECT_EQ(*enabled, 2);
}

// SnowOn is called directly, with no bus scene. Each mode gets a fresh marker and hidden snow, so
// the result for mode 2 cannot carry over into 3.
TEST_F(TriggerScriptTest, SnowOnShowsTheSnowInTheSnowModeOnly) {
    for (int mode : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        auto& t = object("marker").addComponent<busline::TriggerScript>();
        GameObject& snow = object("snow");
        snow.setActive(false);
        t.Snoww = &snow;
        store().setInt(busline::keys::ModeToPlay, mode);
        t.SnowOn();
        EXPECT_EQ(snow.activeSelf(), mode == 2);
    }
}

}  // namespace
