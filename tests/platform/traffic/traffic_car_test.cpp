#include "platform/traffic/traffic_car.h"

#include <string>
#include <vector>

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/core/engine.h"
#include "platform/traffic/traffic_register.h"
#include "platform/traffic/waypoint_path.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

struct Registered {
    Registered() {
        registerPhysicsTypes(Registry::global());
        registerTrafficTypes(Registry::global());
    }
} registered;

int countLines(const Log& log, const std::string& fragment) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
}

// A square loop of 40 m sides with the car placed on its first corner.
class TrafficCarTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        installPhysics(e());
        GameObject& p = object("loop");
        for (Vector3 at : {Vector3{0, 0, 0}, Vector3{0, 0, 40}, Vector3{40, 0, 40}, Vector3{40, 0, 0}})
            object("wp", &p).transform().setLocalPosition(at);
        loop = &p.addComponent<WaypointPath>();
    }
    // Set up while inactive, as a scene file would (with the game's tags unless asked not
    // to), then woken unless asked not to.
    TrafficCar& makeCar(TrafficKind kind = TrafficKind::Car, bool active = true, bool tagged = true) {
        GameObject& g = object("car");
        g.setActive(false);
        g.addComponent<BoxCollider>().size = {2, 1.5f, 4};
        auto& car = g.addComponent<TrafficCar>();
        if (tagged) {
            car.carTag = "Car Of Traffic";
            car.busTag = "Bus Of Traffic";
            car.sensorName = "Zone Sensor";
            car.sensorTag = "TrafficCar";
        }
        car.kind = kind;
        car.path = loop;
        car.speed = 10;
        car.turnSpeed = 0;
        g.setActive(active);
        return car;
    }
    Ref<WaypointPath> loop;
};

TEST_F(TrafficCarTest, CarriesTheTagsTheGameReactsToWithAKinematicBodyAndAZoneSensor) {
    struct Case {
        TrafficKind kind;
        const char* tag;
    };
    for (Case c : {Case{TrafficKind::Car, "Car Of Traffic"}, Case{TrafficKind::Bus, "Bus Of Traffic"}}) {
        TrafficCar& car = makeCar(c.kind);
        GameObject& g = car.gameObject();
        EXPECT_EQ(g.tag, c.tag);
        ASSERT_NE(g.getComponent<Rigidbody>(), nullptr);
        EXPECT_TRUE(g.getComponent<Rigidbody>()->isKinematic);
        Transform* sensor = g.transform().find("Zone Sensor");
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->gameObject().tag, "TrafficCar");
        auto* box = sensor->gameObject().getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        EXPECT_EQ(box->size, (Vector3{2, 1.5f, 4}));
        EXPECT_EQ(box->attachedRigidbody(), g.getComponent<Rigidbody>());
    }
}

// The tags and the sensor's name come from the scene; a car given none keeps its object's
// tag and gets an untagged "Sensor".
TEST_F(TrafficCarTest, ACarGivenNoTagsKeepsItsOwnAndGetsAPlainSensor) {
    for (TrafficKind kind : {TrafficKind::Car, TrafficKind::Bus}) {
        TrafficCar& car = makeCar(kind, false, false);
        GameObject& g = car.gameObject();
        g.tag = "Parked";
        g.setActive(true);
        EXPECT_EQ(g.tag, "Parked");
        Transform* sensor = g.transform().find("Sensor");
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->gameObject().tag, "Untagged");
        ASSERT_NE(sensor->gameObject().getComponent<BoxCollider>(), nullptr);
        EXPECT_TRUE(sensor->gameObject().getComponent<BoxCollider>()->isTrigger);
        e().destroy(g);
        frames(1);
    }
}

TEST_F(TrafficCarTest, GoesRoundTheLoopInOrderAtItsSpeedFacingTheWayItGoes) {
    TrafficCar& car = makeCar();
    car.turnSpeed = 0;
    Transform& t = car.transform();
    runFor(2);  // 20 m up the first side
    EXPECT_NEAR(t.position().x, 0, 0.05f);
    EXPECT_NEAR(t.position().z, 20, 0.3f);
    EXPECT_NEAR(t.eulerAngles().y, 0, 0.5f);
    runFor(4);  // round the corner at (0, 40) and 20 m along the top
    EXPECT_NEAR(t.position().x, 20, 0.3f);
    EXPECT_NEAR(t.position().z, 40, 0.05f);
    EXPECT_NEAR(t.eulerAngles().y, 90, 0.5f);
    runFor(12);  // the rest of the 160 m lap, and on up the first side again
    EXPECT_NEAR(t.position().x, 0, 0.05f);
    EXPECT_NEAR(t.position().z, 20, 0.3f);
    EXPECT_EQ(car.currentWaypoint, 1);
}

// A car turned by anything else turns back from where it was put, at its turn speed:
// each step starts from the rotation it has now, not the one it last gave itself.
TEST_F(TrafficCarTest, ACarTurnedFromOutsideTurnsBackFromWhereItWasPut) {
    TrafficCar& car = makeCar();
    car.turnSpeed = 90;
    Transform& t = car.transform();
    runFor(0.5);  // straight up the first side, facing north
    ASSERT_NEAR(t.eulerAngles().y, 0, 1e-3f);
    const float step = 90 * static_cast<float>(e().time().fixedDeltaTime);
    for (float put : {60.0f, 300.0f}) {
        t.setRotation(Quaternion::euler(0, put, 0));
        e().frame(e().time().fixedDeltaTime);  // one physics step
        const float back = put < 180 ? put - step : put + step;
        EXPECT_NEAR(t.eulerAngles().y, back, 0.05f) << put;
        runFor(1);
        EXPECT_NEAR(t.eulerAngles().y, 0, 1e-3f) << "facing north again";
    }
}

TEST_F(TrafficCarTest, AReleasedBodyIsDrivenByVelocityAndStopsAgainstAWall) {
    TrafficCar& car = makeCar();
    car.gameObject().getComponent<Rigidbody>()->isKinematic = false;
    GameObject& wall = object("wall");
    wall.transform().setPosition({0, 0, 12});
    wall.addComponent<BoxCollider>().size = {10, 3, 1};
    runFor(3);
    EXPECT_LT(car.transform().position().z, 10.6f);  // nose against the wall's face at 11.5
    EXPECT_GT(car.transform().position().z, 8.0f);
}

// The car keeps the body it drives; when that body is destroyed it drives the one that
// takes its place, and with none it warns and stands.
TEST_F(TrafficCarTest, ABodyDestroyedAndReplacedIsTheOneDrivenNext) {
    TrafficCar& car = makeCar();
    GameObject& g = car.gameObject();
    runFor(0.5);
    e().destroy(*g.getComponent<Rigidbody>());
    frames(2);
    EXPECT_EQ(g.getComponent<Rigidbody>(), nullptr);
    const Vector3 stood = car.transform().position();
    frames(10);
    EXPECT_EQ(car.transform().position(), stood);
    EXPECT_EQ(countLines(e().log(), "it has no live Rigidbody to drive"), 1);

    auto& fresh = g.addComponent<Rigidbody>();
    fresh.isKinematic = true;
    runFor(1);
    EXPECT_GT(car.transform().position().z, stood.z + 9.0f);
}

TEST_F(TrafficCarTest, ABadWaypointWarnsOnceAndTheCarGoesOnFromTheFirstPoint) {
    TrafficCar& car = makeCar();
    car.currentWaypoint = 9;
    frames(10);
    EXPECT_EQ(countLines(e().log(), "current waypoint 9 is outside its path of 4 points"), 1);
    EXPECT_GE(car.currentWaypoint, 0);
    EXPECT_LT(car.currentWaypoint, 4);

    car.path.reset();
    frames(10);
    EXPECT_EQ(countLines(e().log(), "it has no path to follow"), 1);
}

// The scene names the saved key and the value that bring traffic in (the game's driving
// levels: "TypeToPlay" 0); a spawner naming no key always brings it.
TEST_F(TrafficCarTest, TheSpawnerBringsTrafficOnlyWhenTheSavedValueIsTheScenes) {
    struct Case {
        int levelType;
        bool stored;
        bool carsOn;
        const char* savedKey = "TypeToPlay";
        int savedValue = 0;
    };
    for (Case c : {Case{0, false, true}, Case{0, true, true}, Case{1, true, false}, Case{1, true, true, ""},
                   Case{2, true, true, "TypeToPlay", 2}, Case{0, false, false, "TypeToPlay", 2}}) {
        restart();
        installPhysics(e());
        GameObject& p = object("loop");
        object("wp", &p).transform().setLocalPosition({0, 0, 40});
        loop = &p.addComponent<WaypointPath>();
        if (c.stored)
            e().store().setInt("TypeToPlay", c.levelType);
        TrafficCar& car = makeCar(TrafficKind::Car, false);
        auto& spawner = object("traffic").addComponent<TrafficSpawner>();
        spawner.cars = {Ref<GameObject>(&car.gameObject())};
        spawner.savedKey = c.savedKey;
        spawner.savedValue = c.savedValue;
        frames(2);
        SCOPED_TRACE("TypeToPlay " + std::to_string(c.levelType) + (c.stored ? "" : " (absent)") + ", spawner wants '" +
                     c.savedKey + "' " + std::to_string(c.savedValue));
        EXPECT_EQ(car.gameObject().activeSelf(), c.carsOn);
        EXPECT_EQ(findWithTag("Car Of Traffic") != nullptr, c.carsOn);
        if (c.carsOn) {
            EXPECT_GT(car.transform().position().z, 0);
        }
    }
}

}  // namespace
