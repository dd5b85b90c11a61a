/*
 * Checks that assignNextWayPoint() puts its own object at one fixed place and heading in the
 * world.
 */
#include "world/my_way_point_manager.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class MyWayPointManagerTest : public ScriptScene {};

TEST_F(MyWayPointManagerTest, ItPutsItsObjectAtTheMapsReturnPoint) {
    engine::GameObject& parent = object("Road");
    // The parent stands away from the origin on purpose: a place written as a local position would
    // end up 500 units off in x and z.
    parent.transform().setPosition({500, 0, 500});
    engine::GameObject& g = object("Car", &parent);
    auto& m = g.addComponent<busline::myWayPointManager>();
    m.assignNextWayPoint();
    const engine::Vector3 at = g.transform().position();
    EXPECT_NEAR(at.x, -1146.411f, 1e-3f);
    EXPECT_NEAR(at.y, 0.431f, 1e-3f);
    EXPECT_NEAR(at.z, -470.326f, 1e-3f);
    EXPECT_NEAR(g.transform().eulerAngles().y, 177.2f, 1e-3f);
}

}  // namespace
