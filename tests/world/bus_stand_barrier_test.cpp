/*
 * Checks that the animator flag BusDetected follows the player's bus into and out of a stand's
 * volume and ignores traffic, and that a stand with no animator only warns.
 */
#include "world/bus_stand_barrier.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class BusStandBarrierTest : public ReactorTest {};

TEST_F(BusStandBarrierTest, DetectsTheBusWhileItIsInside) {
    engine::GameObject& stand = volume("stand");
    auto& anim = animatorOn(stand, "Down", {"BusDetected"});
    stand.addComponent<busline::BusStandBarrier>();
    engine::GameObject& car = mover("TrafficCar");
    engine::GameObject& bus = mover("Player");
    frames(1);
    enter(car);
    EXPECT_FALSE(anim.getBool("BusDetected"));
    enter(bus);
    EXPECT_TRUE(anim.getBool("BusDetected"));
    // While it stays, the flag is held up even if something else lowered it.
    anim.setBool("BusDetected", false);
    frames(3);
    EXPECT_TRUE(anim.getBool("BusDetected"));
    // The flag was being raised again while the bus stood inside, so leaving has to end that hold
    // as well as lower it.
    leave(bus);
    EXPECT_FALSE(anim.getBool("BusDetected"));
}

TEST_F(BusStandBarrierTest, AStandWithoutAnAnimatorWarnsOnceAndIgnoresTheBus) {
    volume("stand").addComponent<busline::BusStandBarrier>();
    engine::GameObject& bus = mover("Player");
    frames(1);
    enter(bus);
    leave(bus);
    EXPECT_EQ(errorCount(), 0) << errorsText();
    // The bus both enters and leaves before this count, so a warning for each contact would give
    // two.
    int warnings = 0;
    for (const auto& line : e().log().lines())
        if (line.level == engine::LogLevel::Warning && line.text.find("BusStandBarrier") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
