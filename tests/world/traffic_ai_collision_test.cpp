/*
 * Moves tagged bodies into and out of a trigger zone and checks which ones lose their kinematic
 * flag on leaving. SetUp places the zone at the origin, and bodies wait at z 100, far outside its
 * 4-unit box. The last test skips movement and hands the physics events over directly.
 */
#include "world/traffic_ai_collision.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class TrafficAICollisionTest : public ScriptScene {
protected:
    void SetUp() override {
        ScriptScene::SetUp();
        volume("Zone").addComponent<busline::TrafficAICollision>();
    }
};

TEST_F(TrafficAICollisionTest, ATrafficVehicleLeavingTheZoneGetsADynamicBodyAgain) {
    struct Case {
        const char* tag;
        bool released;
    };
    // The tag must match "TrafficCar"; "Car Of Traffic", which the pass-by scripts react to, does
    // not count here.
    for (Case c : {Case{"TrafficCar", true}, Case{"Car Of Traffic", false}, Case{"Player", false}}) {
        SCOPED_TRACE(c.tag);
        engine::GameObject& g = body(c.tag);
        auto* rb = g.getComponent<engine::Rigidbody>();
        moveTo(g, {0, 0, 0});
        EXPECT_TRUE(rb->isKinematic);  // nothing holds or lets go while inside
        moveTo(g, {0, 0, 100});
        EXPECT_EQ(rb->isKinematic, !c.released);
        rb->velocity = {};
    }
}

// A traffic vehicle carries its body above the tagged sensor.
TEST_F(TrafficAICollisionTest, TheBodyAboveATaggedSensorIsTheOneReleased) {
    engine::GameObject& car = object("Car");
    car.transform().setPosition({0, 0, 100});
    auto& rb = car.addComponent<engine::Rigidbody>();
    rb.isKinematic = true;
    // Tag and collider sit on the child while the Rigidbody is on the parent, so the script has to
    // look upwards from the collider.
    engine::GameObject& sensor = object("Zone Sensor", &car);
    sensor.tag = "TrafficCar";
    sensor.addComponent<engine::BoxCollider>().isTrigger = true;
    moveTo(car, {0, 0, 0});
    moveTo(car, {0, 0, 100});
    EXPECT_FALSE(rb.isKinematic);
}

// Static scenery tagged by mistake: one line, nothing else.
TEST_F(TrafficAICollisionTest, ATaggedColliderWithoutABodyIsReportedAndSkipped) {
    engine::GameObject& loose = object("Loose");
    loose.tag = "TrafficCar";
    auto& box = loose.addComponent<engine::BoxCollider>();
    frames(1);
    auto& zone = *e().findByPath("/Zone")->getComponent<engine::Collider>();
    // Both events are reported but one line is expected, so entering and leaving must not each
    // log. It must not count as an error either.
    e().system<engine::Physics>()->reportTriggerEnter(zone, box);
    e().system<engine::Physics>()->reportTriggerExit(zone, box);
    EXPECT_EQ(linesWith("is tagged \"TrafficCar\" but has no Rigidbody"), 1);
    EXPECT_EQ(errorCount(), 0);
}

}  // namespace
