/*
 * Overlaps a trigger box mounted on the bus first with an untagged solid box and then with a
 * trigger tagged Spikes, expecting the manager's spikes sound from the second.
 */
#include "world/tire_collision.h"

#include "world/bus_scene.h"

using namespace world_testing;

namespace {

class TireCollisionTest : public BusSceneTest {};

TEST_F(TireCollisionTest, SpikesUnderATyrePlayTheSpikesSound) {
    buildBusScene();
    GameObject& tyre = object("front tyre", &theBus());
    box(tyre, {1, 1, 1}, true);
    tyre.addComponent<busline::tireCollision>();
    startDriving();
    // The silent case goes first, because a sound already started would spoil its check.
    GameObject& kerb = object("kerb", root.get());
    kerb.tag = "Untagged";
    box(kerb, {2, 2, 2}, false);
    kerb.transform().setPosition(tyre.transform().position());
    frames(3);
    EXPECT_FALSE(playing(gm->spikesSound));
    GameObject& spikes = object("spike strip", root.get());
    spikes.tag = "Spikes";
    box(spikes, {2, 0.2f, 2}, true);
    spikes.transform().setPosition(tyre.transform().position());
    frames(3);
    EXPECT_TRUE(playing(gm->spikesSound));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

}  // namespace
