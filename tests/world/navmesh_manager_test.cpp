/*
 * Checks that NavmeshManager sends the agent on one object to the position of another as the scene
 * starts, with no call from outside, and that an object without an agent gives an error instead.
 */
#include "world/navmesh_manager.h"

#include "platform/components/nav_agent.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class NavmeshManagerTest : public ScriptScene {};

TEST_F(NavmeshManagerTest, TheWalkerHeadsForTheTargetWhenTheSceneStarts) {
    engine::GameObject& walker = object("Walker");
    auto& agent = walker.addComponent<engine::NavMeshAgent>();
    agent.speed = 2;
    engine::GameObject& target = object("Stop");
    target.transform().setPosition({0, 0, 10});
    auto& m = object("Manager").addComponent<busline::NavmeshManager>();
    m.navmeshAgent = &walker;
    m.target = &target;
    frames(1);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.destination(), (engine::Vector3{0, 0, 10}));
    // Ten units at 2 units a second take five seconds; the sixth leaves room for speeding up and
    // slowing down.
    runFor(6);
    EXPECT_NEAR(walker.transform().position().z, 10, 0.05f);
}

TEST_F(NavmeshManagerTest, AWalkerWithoutAnAgentIsOneError) {
    auto& m = object("Manager").addComponent<busline::NavmeshManager>();
    m.navmeshAgent = &object("Statue");
    m.target = &object("Stop");
    // Two frames, so an error repeated on every update would be counted twice.
    frames(2);
    EXPECT_EQ(errorCount(), 1);
    EXPECT_EQ(linesWith("has no NavMeshAgent"), 1);
}

}  // namespace
