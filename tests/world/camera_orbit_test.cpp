#include "world/camera_orbit.h"

#include <cmath>
#include <fstream>

#include "platform/core/scene_manager.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

constexpr const char* kNoTarget = "Please assign a target for the camera to orbit around.";

class CameraOrbitTest : public ScriptScene {
protected:
    // Writes the scene of build index `index`: a level controller that registers itself but
    // starts no level, two driving and two parking buses, a stand-in target and the camera.
    void writeScene(int index, bool withTarget) {
        std::string orbit = R"({ "type": "CameraOrbit")";
        if (withTarget)
            orbit += R"(, "target": "#post:Transform")";
        orbit += " }";
        std::ofstream(e().scenes().scenePath(index)) << R"({
  "format": 1, "name": "orbit",
  "objects": [
    { "id": "bus0", "name": "Bus0", "position": [10, 0, 0] },
    { "id": "bus1", "name": "Bus1", "position": [20, 0, 0] },
    { "id": "park0", "name": "ParkingBus0", "position": [-10, 0, 0] },
    { "id": "park1", "name": "ParkingBus1", "position": [-20, 0, 0] },
    { "id": "post", "name": "Post", "position": [0, 0, 50] },
    { "id": "gm", "name": "GameManager", "components": [
      { "type": "GameManager", "enabled": false, "carToPlay": ["#bus0", "#bus1"],
        "parkingBusToPlay": ["#park0", "#park1"] } ] },
    { "id": "cam", "name": "OrbitCamera", "components": [ )"
                                                     << orbit << R"( ] }
  ] })";
    }
    busline::CameraOrbit& load(int index, bool withTarget, int bus = 1) {
        writeScene(index, withTarget);
        store().setInt(busline::keys::BusToPlayInGame, bus);
        EXPECT_TRUE(e().scenes().loadNow(index));
        frames(1);
        return *e().findByPath("/OrbitCamera")->getComponent<busline::CameraOrbit>();
    }
    std::string targetName(busline::CameraOrbit& orbit) { return orbit.target ? orbit.target->gameObject().name : ""; }
};

TEST_F(CameraOrbitTest, TheTargetIsTheBusInPlayInTheDrivingAndParkingScenes) {
    struct Case {
        int scene;
        bool withTarget;
        const char* target;
        int errors;
    };
    // In the driving scene an unset target is still reported, after the bus was taken.
    // (Each scene file is read once per engine, so each index appears once here.)
    for (Case c : {Case{2, false, "Bus1", 1}, Case{3, true, "ParkingBus1", 0}, Case{6, true, "Post", 0}, Case{1, false, "", 0}}) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + (c.withTarget ? " with a target" : " without one"));
        e().log().clear();
        busline::CameraOrbit& orbit = load(c.scene, c.withTarget);
        EXPECT_EQ(targetName(orbit), c.target);
        EXPECT_EQ(linesWith(kNoTarget), c.errors);
    }
}

TEST_F(CameraOrbitTest, ADrivingSceneTargetIsReplacedByTheBusWithoutAnError) {
    busline::CameraOrbit& orbit = load(2, true, 0);
    EXPECT_EQ(targetName(orbit), "Bus0");
    EXPECT_EQ(linesWith(kNoTarget), 0);
    EXPECT_EQ(errorCount(), 0);
}

TEST_F(CameraOrbitTest, ItCirclesFiveUnitsOutAndFiveUpInThirtySixSecondsLookingAtTheTarget) {
    busline::CameraOrbit& orbit = load(6, true);
    engine::Transform& cam = orbit.transform();
    const engine::Vector3 post{0, 0, 50};
    auto expectOnCircle = [&](float angleDegrees) {
        const float a = angleDegrees * engine::kDeg2Rad;
        EXPECT_NEAR(cam.position().x, 5 * std::sin(a), 0.05f);
        EXPECT_NEAR(cam.position().y, 5, 1e-4f);
        EXPECT_NEAR(cam.position().z, 50 + 5 * std::cos(a), 0.05f);
        engine::Vector3 toTarget = (post - cam.position()).normalized();
        EXPECT_GT(engine::Vector3::dot(cam.forward(), toTarget), 0.9999f);
    };
    // The frame places the camera at the angle it starts with, then moves the angle on.
    runFor(9);
    expectOnCircle(90);
    runFor(9);
    expectOnCircle(180);
    runFor(18);
    expectOnCircle(0);
}

TEST_F(CameraOrbitTest, ABusIndexOutsideTheBusesIsOneClearErrorAndNoCrash) {
    busline::CameraOrbit& orbit = load(2, true, 5);
    EXPECT_EQ(linesWith("carToPlay"), 1);
    EXPECT_EQ(linesWith("\"BusToPlayInGame\""), 1);
    runFor(1);  // it keeps circling the post it was given
    EXPECT_EQ(targetName(orbit), "Post");
}

}  // namespace
