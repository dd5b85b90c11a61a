/*
 * Moves tagged bodies into and out of a trigger volume and reads the gate's animator flags.
 * TrafficCar changes nothing, while Player sets OPEN on entering and swaps it for CLOSE on
 * leaving.
 */
#include "world/gateworking.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class GateworkingTest : public ReactorTest {};

TEST_F(GateworkingTest, OpensForTheBusAndClosesBehindIt) {
    engine::GameObject& gate = volume("gate");
    auto& anim = animatorOn(gate, "Shut", {"OPEN", "CLOSE"});
    gate.addComponent<busline::Gateworking>();
    engine::GameObject& bus = mover("Player");
    engine::GameObject& car = mover("TrafficCar");
    enter(car);
    EXPECT_FALSE(anim.getBool("OPEN"));
    enter(bus);
    EXPECT_TRUE(anim.getBool("OPEN"));
    EXPECT_FALSE(anim.getBool("CLOSE"));
    leave(bus);
    EXPECT_FALSE(anim.getBool("OPEN"));
    EXPECT_TRUE(anim.getBool("CLOSE"));
}

}  // namespace
