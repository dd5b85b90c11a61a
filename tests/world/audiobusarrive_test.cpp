/*
 * Checks that a stand's sound plays from the moment the player's bus enters until that bus leaves,
 * whatever the traffic does.
 */
#include "world/audiobusarrive.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class AudioBusArriveTest : public ReactorTest {};

TEST_F(AudioBusArriveTest, PlaysWhileTheBusIsInside) {
    engine::GameObject& stand = volume("stand");
    auto& a = stand.addComponent<busline::audiobusarrive>();
    a.play = &sound(stand);
    engine::GameObject& car = mover("Car Of Traffic");
    engine::GameObject& bus = mover("Player");
    enter(car);
    EXPECT_FALSE(a.play->isPlaying());
    enter(bus);
    EXPECT_TRUE(a.play->isPlaying());
    // The car leaves while the bus is still inside, so a stop on just any exit would show.
    leave(car);
    EXPECT_TRUE(a.play->isPlaying());
    leave(bus);
    EXPECT_FALSE(a.play->isPlaying());
}

}  // namespace
