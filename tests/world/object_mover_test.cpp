/*
 * Moves objects towards an end point and checks their pace, their turning and when they stop.
 * Movers run only while the game manager's levelbool is set, and the first to arrive clears it, so
 * that one flag both starts them and halts them all. The fixture sets it before each test.
 */
#include "world/object_mover.h"

#include <vector>

#include "script_scene.h"

using namespace world_testing;

namespace {

class ObjectMoverTest : public ScriptScene {
protected:
    void SetUp() override {
        ScriptScene::SetUp();
        gm = &bareGameManager();
        gm->levelbool = true;
        end = &object("End");
    }
    // A mover `distance` units short of the end point along +z, facing +x.
    busline::ObjectMover& mover(float distance, const std::string& name = "Mover", engine::GameObject* to = nullptr) {
        // Without a goal of its own a mover heads for the shared end point.
        engine::Transform& goal = (to ? *to : end.deref()).transform();
        engine::GameObject& g = object(name);
        g.transform().setPosition(goal.position() - engine::Vector3{0, 0, distance});
        g.transform().setEulerAngles({0, 90, 0});
        auto& m = g.addComponent<busline::ObjectMover>();
        m.endPoint = &goal;
        return m;
    }
    static float gap(busline::ObjectMover& m) {
        return engine::Vector3::distance(m.transform().position(), m.endPoint->position());
    }

    engine::Ref<busline::GameManager> gm;
    engine::Ref<engine::GameObject> end;
};

TEST_F(ObjectMoverTest, FullSpeedFromTenUnitsOutAndSlowerInside) {
    struct Case {
        float distance, speedShare;
    };
    // Inside ten units the share of full speed is the gap divided by ten: 5 units give 0.5 and 2
    // units give 0.2. At ten units and beyond it is 1.
    std::vector<Case> cases = {Case{20, 1}, Case{10, 1}, Case{5, 0.5f}, Case{2, 0.2f}};
    std::vector<engine::Ref<busline::ObjectMover>> movers;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        engine::GameObject& goal = object("End" + std::to_string(i));
        goal.transform().setPosition({100.0f * static_cast<float>(i + 1), 0, 0});
        movers.emplace_back(&mover(cases[i].distance, "Mover" + std::to_string(i), &goal));
    }
    // The first frame gets the movers started; the gaps are measured from there, over exactly one
    // more frame.
    frames(1);
    std::vector<float> before;
    for (auto& m : movers) before.push_back(gap(*m));
    frames(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].distance);
        const float moved = before[i] - gap(*movers[i]);
        // One frame is a sixtieth of a second, so a mover covers its speed divided by 60. The gap
        // has already shrunk a little by then, which the tolerance allows for.
        EXPECT_NEAR(moved, movers[i]->maxSpeed * cases[i].speedShare / 60.0f, 0.002f);
    }
}

TEST_F(ObjectMoverTest, ArrivingStopsItselfAndEveryOtherMoverThroughTheLevelFlag) {
    busline::ObjectMover& near = mover(0.5f, "Near");
    busline::ObjectMover& far = mover(30, "Far");
    // Inside ten units the pace shrinks with the gap: 0.5 to 0.1 takes a little over 3 s.
    runFor(2.5);
    EXPECT_FALSE(near.arrived());
    runFor(1);
    EXPECT_TRUE(near.arrived());
    EXPECT_FALSE(near.enabled());
    EXPECT_FALSE(gm->levelbool);
    EXPECT_LT(gap(near), 0.1f);
    // The far mover has not arrived and was not disabled by its own arrival. It holds this place
    // only because the near one cleared levelbool.
    const engine::Vector3 farAt = far.transform().position();
    EXPECT_FALSE(far.arrived());
    runFor(1);
    EXPECT_EQ(far.transform().position(), farAt);
}

TEST_F(ObjectMoverTest, ItWaitsForTheLevelFlagAndTurnsTowardsWhereItGoes) {
    gm->levelbool = false;
    busline::ObjectMover& m = mover(20);
    runFor(1);
    // With the flag down a whole second passes without a step, although the end point is set.
    EXPECT_NEAR(gap(m), 20, 1e-4f);
    gm->levelbool = true;
    runFor(1);
    EXPECT_LT(gap(m), 15.1f);
    EXPECT_GT(engine::Vector3::dot(m.transform().forward(), {0, 0, 1}), 0.99f);  // was facing +x
}

TEST_F(ObjectMoverTest, WithoutAnEndPointItWarnsOnceAndStays) {
    busline::ObjectMover& m = mover(20);
    m.endPoint.reset();
    runFor(1);
    // A second is about sixty updates, so a warning given on each would show up here many times
    // over.
    EXPECT_EQ(linesWith("has no endPoint"), 1);
    // The end point is at the origin, so the mover was placed at z = -20 and must still be there.
    EXPECT_NEAR(m.transform().position().z, -20, 1e-4f);
}

}  // namespace
