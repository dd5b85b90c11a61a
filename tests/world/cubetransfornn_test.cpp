/*
 * Checks that contact with an object tagged Player sets the cube's local position to zero, which
 * puts it on its parent, while an untagged object leaves it alone.
 */
#include "world/cubetransfornn.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class CubetransfornnTest : public ReactorTest {};

TEST_F(CubetransfornnTest, SnapsBackOntoItsParentWhenTheBusTouchesIt) {
    engine::GameObject& holder = object("holder");
    holder.transform().setPosition({0, 0, 0});
    engine::GameObject& cube = volume("cube");
    cube.transform().setParent(&holder.transform());
    // The offset is not zero, so both staying put and snapping back can be seen.
    cube.transform().setLocalPosition({1, 0, 0});
    cube.addComponent<busline::Cubetransfornn>();
    engine::GameObject& car = mover("Untagged");
    enter(car);
    EXPECT_EQ(cube.transform().localPosition(), (engine::Vector3{1, 0, 0}));
    engine::GameObject& bus = mover("Player");
    enter(bus);
    EXPECT_EQ(cube.transform().localPosition(), engine::Vector3::zero());
}

}  // namespace
