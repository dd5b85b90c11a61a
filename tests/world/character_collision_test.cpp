/*
 * Checks what a passenger sets off on meeting a tagged volume of the bus: the door opens, the
 * passenger is moved to the seat, or the passenger is hidden and counted. Each test hangs a volume
 * on the bus, starts driving, and only then puts a passenger on that volume and runs three frames
 * for the contact to be handled.
 */
#include "world/character_collision.h"

#include "world/bus_scene.h"

using namespace world_testing;

namespace {

// A passenger walks into one of the bus's volumes; what it sets off depends on the tag.
struct VolumeCase {
    const char* tag;
    // "Car Door" hides itself and opens the bus door, "Bus Door" seats the passenger, and "Bus
    // Inner Cube" hides the passenger and counts one. The "Player" row is the control, where
    // nothing changes.
    bool volumeStays, passengerStays, seated, doorOpens, counted;
};

class CharacterCollisionTest : public BusSceneTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(CharacterCollisionTest, EachDoorVolumeMovesTheBoardingOn) {
    const VolumeCase c = GetParam();
    buildBusScene();
    GameObject& v = object(c.tag, &theBus());
    v.tag = c.tag;
    v.transform().setLocalPosition({3, 0, 3});
    box(v, {1, 2, 1}, true);
    startDriving();
    GameObject& p = object("passenger", root.get());
    box(p, {0.4f, 1.8f, 0.4f}, true);
    p.addComponent<engine::Rigidbody>().isKinematic = true;
    p.addComponent<busline::CharacterCollision>();
    // Uses the world position, because the volume is a child of the bus while the passenger hangs
    // under the root.
    p.transform().setPosition(v.transform().position());
    frames(3);

    EXPECT_EQ(v.activeSelf(), c.volumeStays);
    EXPECT_EQ(p.activeSelf(), c.passengerStays);
    const Vector3 seat = theBus().transform().find("Passengerpositioninsidebus")->position();
    // Seated means within 0.0001 units of the seat object inside the bus.
    EXPECT_EQ((p.transform().position() - seat).magnitude() < 1e-4f, c.seated);
    EXPECT_EQ(busDoorOpen(), c.doorOpens);
    EXPECT_EQ(gm->noOfCharactersClimbed, c.counted ? 1 : 0);
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

INSTANTIATE_TEST_SUITE_P(Volumes, CharacterCollisionTest,
                         testing::Values(VolumeCase{"Car Door", false, true, false, true, false},
                                         VolumeCase{"Bus Door", true, true, true, false, false},
                                         VolumeCase{"Bus Inner Cube", true, false, false, false, true},
                                         VolumeCase{"Player", true, true, false, false, false}));

class SeatlessBusTest : public BusSceneTest {};

TEST_F(SeatlessBusTest, ABusWithoutItsSeatLogsOneError) {
    buildBusScene();
    GameObject& v = object("Bus Door", &theBus());
    v.tag = "Bus Door";
    box(v, {1, 2, 1}, true);
    // The seat is looked up by name, so renaming it is enough to lose it, and the error must
    // mention the name that was sought.
    theBus().transform().find("Passengerpositioninsidebus")->gameObject().name = "seat";
    startDriving();
    GameObject& p = object("passenger", root.get());
    box(p, {0.4f, 1.8f, 0.4f}, true);
    p.addComponent<engine::Rigidbody>().isKinematic = true;
    p.addComponent<busline::CharacterCollision>();
    p.transform().setPosition(v.transform().position());
    frames(3);
    EXPECT_EQ(errorCount(), 1);
    EXPECT_NE(errorsText().find("Passengerpositioninsidebus"), std::string::npos);
}

}  // namespace
