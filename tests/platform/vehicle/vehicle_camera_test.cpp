/*
 * Checks where a camera rig stands and looks in each of its modes while it follows a bus. The
 * fixture puts the Camera two levels below the rig, and the tests read the rig's own transform,
 * which is what moves. Giving the rig a vehicle also makes that vehicle the player's active one.
 * The rig normally glides to its place, so a test either lets a few seconds pass before comparing
 * positions or sets smoothing to 0.
 */
#include "platform/vehicle/vehicle_camera.h"

#include <cmath>

#include "platform/components/camera.h"
#include "platform/vehicle/vehicle_settings.h"

#include "vehicle_fixture.h"

using namespace engine;
using vehicle_testing::yawOf;

namespace {

vehicle_testing::Registered registered;

// Moves its object in update(), as a script placing the bus would.
class Teleporter : public Behaviour {
public:
    // World position written again in each update, so the bus can't leave it for longer than a
    // frame.
    Vector3 to;
    void update() override { transform().setPosition(to); }
};

// The game's rig: the camera sits on the rig's first child's first child.
class VehicleCameraTest : public vehicle_testing::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        GameObject& r = object("rig");
        GameObject& arm = object("arm", &r);
        object("eye", &arm).addComponent<Camera>();
        // Added last, when the arm and the eye it has to find already exist.
        rig = &r.addComponent<VehicleCamera>();
    }
    Vector3 where() const { return rig->transform().position(); }
    Vector3 looking() const { return rig->transform().forward(); }

    VehicleCamera* rig = nullptr;
};

TEST_F(VehicleCameraTest, FollowsFromBehindAndMakesItsVehicleThePlayersBus) {
    EXPECT_EQ(VehicleController::activePlayerVehicle(), nullptr);
    rig->setPlayerVehicle(bus);
    EXPECT_EQ(VehicleController::activePlayerVehicle(), bus);
    // One frame is enough for an exact match, so the first placement is not smoothed, unlike the
    // move further down.
    frames(1);
    EXPECT_NEAR(where().x, 0, 1e-3);
    EXPECT_NEAR(where().y, rig->tpsHeight, 1e-3);
    EXPECT_NEAR(where().z, -rig->tpsDistance, 1e-3);
    EXPECT_GT(looking().z, 0.9f) << "towards the bus";
    EXPECT_LT(looking().y, 0) << "and a little down";
    ASSERT_NE(rig->camera(), nullptr);
    EXPECT_EQ(rig->camera()->gameObject().name, "eye");

    // Turned by 90 degrees the bus faces +x, so behind it is now -x and the rig belongs at
    // (-tpsDistance, tpsHeight, 20).
    bus->transform().setPosition({0, 0, 20});
    bus->transform().setEulerAngles({0, 90, 0});
    frames(1);
    EXPECT_LT(where().x, 0);
    EXPECT_GT(Vector3::distance(where(), {-rig->tpsDistance, rig->tpsHeight, 20}), 2) << "it catches up smoothly";
    runFor(3);
    EXPECT_NEAR(where().x, -rig->tpsDistance, 0.01);
    EXPECT_NEAR(where().z, 20, 0.01);
    EXPECT_GT(looking().x, 0.9f);
}

TEST_F(VehicleCameraTest, ChangeCameraCyclesThroughTheModes) {
    rig->setPlayerVehicle(bus);
    bus->transform().setPosition({5, 0, 5});
    bus->transform().setEulerAngles({0, 90, 0});
    struct Case {
        CameraMode mode;
        Vector3 position;  // where the rig settles
        Vector3 forward;
    };
    // The bus stands at (5, 0, 5) facing +x, so the forward part of fpsOffset adds to world x. A
    // sideways part would shift world z, and the expected 5 leaves no room for one. The order of
    // the cases matters, since each changeCamera moves one mode on from TPS.
    const Case cases[] = {
        {CameraMode::FPS, {5 + rig->fpsOffset.z, rig->fpsOffset.y, 5}, {1, 0, 0}},
        {CameraMode::Top, {5, rig->topHeight, 5}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        rig->changeCamera();
        EXPECT_EQ(rig->cameraMode, c.mode);
        runFor(3);
        EXPECT_NEAR(Vector3::distance(where(), c.position), 0, 0.01);
        EXPECT_NEAR(Vector3::dot(looking(), c.forward), 1, 1e-3);
    }
    // Looking straight down leaves the roll open, so the up direction has to be checked as well.
    EXPECT_NEAR(rig->transform().up().x, 1, 1e-3) << "from above the bus's front is the top of the view";

    rig->changeCamera();
    EXPECT_EQ(rig->cameraMode, CameraMode::Cinematic);
    runFor(3);
    // Taking away the rig's own height leaves a purely horizontal offset, whose length is the
    // radius of the circle.
    Vector3 flat = where() - Vector3{5, where().y, 5};
    EXPECT_NEAR(flat.magnitude(), rig->cinematicDistance, 0.5);
    Vector3 first = where();
    runFor(2);
    EXPECT_GT(Vector3::distance(where(), first), 2) << "it circles the bus";
    // The rig looks at a point tpsLookHeight above the bus, not at its pivot.
    Vector3 toBus = (Vector3{5, rig->tpsLookHeight, 5} - where()).normalized();
    EXPECT_NEAR(Vector3::dot(looking(), toBus), 1, 0.01);

    rig->changeCamera();
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
}

TEST_F(VehicleCameraTest, FramesTheBusWhereScriptsLeaveItInTheSameFrame) {
    rig->smoothing = 0;
    rig->setPlayerVehicle(bus);
    // Added after the rig, so its update runs after the rig's would.
    auto& mover = bus->gameObject().addComponent<Teleporter>();
    mover.to = {0, 0, 100};
    frames(1);
    // A rig that placed itself in its own update would still have seen the bus at z = 0 and would
    // stand at -tpsDistance. It has to be placed after the updates of the frame.
    EXPECT_NEAR(where().z, 100 - rig->tpsDistance, 1e-3);
}

TEST_F(VehicleCameraTest, FollowsADrivingBusAndHoldsStillWithoutOne) {
    rig->cameraMode = CameraMode::FPS;
    rig->setPlayerVehicle(bus);
    bus->holdInputs(1, 0, 0.5f);
    runFor(3);
    // Smoothing keeps its default here, yet the rig is within a millimetre of a moving bus, so the
    // first-person view may not lag.
    EXPECT_NEAR(Vector3::distance(where(), bus->transform().transformPoint(rig->fpsOffset)), 0, 1e-3);
    EXPECT_NEAR(yawOf(rig->transform()), yawOf(bus->transform()), 1e-2);

    Vector3 last = where();
    // An inactive bus and a destroyed one are both tried. The rig must keep its last position
    // exactly, and the static active vehicle must not outlive the destroyed bus.
    bus->gameObject().setActive(false);
    runFor(1);
    EXPECT_EQ(where(), last);
    e().destroy(bus->gameObject());
    runFor(1);
    EXPECT_EQ(where(), last);
    EXPECT_EQ(VehicleController::activePlayerVehicle(), nullptr);
}

TEST_F(VehicleCameraTest, TheSceneVehicleOfAnEnabledRigBecomesThePlayersBus) {
    // The rig starts inactive, so naming a playerVehicle in the scene has no effect yet.
    // Activating the rig hands the bus over at once, with no frame in between.
    auto problems = loadText(R"({ "format": 1, "name": "t", "objects": [
        { "id": "bus", "name": "Bus", "components": [ { "type": "Rigidbody" }, { "type": "VehicleController" } ] },
        { "id": "rig", "name": "Rig", "active": false, "components": [
            { "type": "VehicleCamera", "playerVehicle": "#bus", "cameraMode": "Top" } ] } ] })");
    ASSERT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(VehicleController::activePlayerVehicle(), nullptr);
    e().findByPath("/Rig")->setActive(true);
    EXPECT_EQ(VehicleController::activePlayerVehicle(), e().findByPath("/Bus")->getComponent<VehicleController>());
}

}  // namespace
