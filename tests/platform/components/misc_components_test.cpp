/*
 * Checks navigation agents, animation curves and particle effects against values worked out from
 * speeds, rates and tangents. Agents and particles live on objects in the test engine and are
 * moved on by runFor(), so their results depend on elapsed time; curves are plain values and are
 * evaluated directly. CurveHolder is there so that a curve can also be read from a scene's text.
 */
#include <cmath>
#include <string>

#include "platform/components/animation_curve.h"
#include "platform/components/components_register.h"
#include "platform/components/nav_agent.h"
#include "platform/components/particle_system.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Carries a curve as a described field: the scene text can name this type as a component and fill
// the curve through describe().
class CurveHolder : public Behaviour {
public:
    AnimationCurve curve;
    static void describe(TypeBuilder<CurveHolder>& t) { t.field("curve", &CurveHolder::curve); }
};

struct Registered {
    Registered() {
        registerComponentTypes(Registry::global());
        Registry::global().add<CurveHolder>("CurveHolder");
    }
} registered;

class MiscComponentsTest : public testing_support::EngineTest {};

// ---- navigation agent

TEST_F(MiscComponentsTest, AgentWalksStraightAtItsSpeedFacingTheWayAndStopsAtTheDestination) {
    auto& agent = object("walker").addComponent<NavMeshAgent>();
    agent.speed = 2;
    ASSERT_TRUE(agent.setDestination({6, 0, 8}));  // 10 m away
    runFor(2);
    // 2 s at 2 m/s is 4 m of the 10 m. The direction is (0.6, 0, 0.8), so the agent stands at
    // (2.4, 0, 3.2) with 6 m left.
    Vector3 p = agent.transform().position();
    EXPECT_NEAR(p.x, 2.4, 1e-3);
    EXPECT_NEAR(p.z, 3.2, 1e-3);
    EXPECT_NEAR(agent.remainingDistance(), 6, 1e-3);
    EXPECT_NEAR(agent.velocity().magnitude(), 2, 1e-3);
    Vector3 f = agent.transform().forward();
    EXPECT_NEAR(f.x, 0.6, 1e-4);
    EXPECT_NEAR(f.z, 0.8, 1e-4);

    // The remaining 6 m take 3 s; the 2 s left over show that the agent neither overshoots nor
    // keeps a velocity.
    runFor(5);
    p = agent.transform().position();
    EXPECT_NEAR(p.x, 6, 1e-4);
    EXPECT_NEAR(p.z, 8, 1e-4);
    EXPECT_NEAR(agent.remainingDistance(), 0, 1e-4);
    EXPECT_EQ(agent.velocity(), Vector3::zero());
}

TEST_F(MiscComponentsTest, AgentStopsAtItsStoppingDistance) {
    auto& agent = object("walker").addComponent<NavMeshAgent>();
    agent.stoppingDistance = 1.5f;
    agent.setDestination({0, 0, 10});
    runFor(10);
    // 10 − 1.5 = 8.5. The path is kept although the agent has stopped short of its end.
    EXPECT_NEAR(agent.transform().position().z, 8.5, 1e-3);
    EXPECT_NEAR(agent.remainingDistance(), 1.5, 1e-3);
    EXPECT_TRUE(agent.hasPath());
}

TEST_F(MiscComponentsTest, AStoppedOrDisabledAgentHoldsStillAndKeepsItsDestination) {
    auto& agent = object("walker").addComponent<NavMeshAgent>();
    agent.setDestination({0, 0, 100});
    runFor(1);
    const float z = agent.transform().position().z;
    // Speed is left at its default, 3.5 m/s, which the last check of this test counts on again.
    EXPECT_NEAR(z, 3.5, 1e-3);

    agent.isStopped = true;
    runFor(1);
    EXPECT_EQ(agent.transform().position().z, z);
    agent.isStopped = false;
    agent.setEnabled(false);
    runFor(1);
    EXPECT_EQ(agent.transform().position().z, z);
    EXPECT_EQ(agent.velocity(), Vector3::zero());
    EXPECT_EQ(agent.destination(), (Vector3{0, 0, 100}));

    agent.setEnabled(true);
    e().time().timeScale = 0;
    runFor(1);
    EXPECT_EQ(agent.transform().position().z, z) << "walks in scaled time";
    e().time().timeScale = 1;
    runFor(1);
    EXPECT_NEAR(agent.transform().position().z, z + 3.5, 1e-3);
}

// ---- animation curves

TEST_F(MiscComponentsTest, CurveHitsItsKeysEasesBetweenThemAndClampsOutside) {
    AnimationCurve c;
    // With flat tangents the stretch from 1 to 3 follows 1 + 2 × (3t² − 2t³): t = 0.25 gives 1 + 2
    // × (0.1875 − 0.03125) = 1.3125.
    c.keys = {{0, 1, 0, 0}, {1, 3, 0, 0}, {3, 3, 0, 0}};
    const AnimationCurve lin = AnimationCurve::linear(0, 0, 2, 4);
    struct Case {
        const AnimationCurve* curve;
        float t, value;
    };
    const Case cases[] = {
        {&c, 0, 1},      {&c, 1, 3},           {&c, 3, 3},  // keys
        {&c, 0.5f, 2},   {&c, 0.25f, 1.3125f},              // flat tangents ease in and out
        {&c, -4, 1},     {&c, 9, 3},                        // held outside
        {&lin, 0.5f, 1}, {&lin, 1.5f, 3},                   // matching tangents keep a straight line
    };
    for (const auto& k : cases) EXPECT_NEAR(k.curve->evaluate(k.t), k.value, 1e-5) << "t = " << k.t;
    // A curve without keys gives 0, and a time that is not a number must still give a finite
    // value.
    EXPECT_EQ(AnimationCurve{}.evaluate(1), 0);
    EXPECT_TRUE(std::isfinite(c.evaluate(NAN)));
}

TEST_F(MiscComponentsTest, ALoopingCurveWrapsTimeOverItsKeys) {
    AnimationCurve c = AnimationCurve::linear(0, 0, 1, 1);
    c.loop = true;
    EXPECT_NEAR(c.evaluate(1.25f), 0.25, 1e-5);
    EXPECT_NEAR(c.evaluate(-0.25f), 0.75, 1e-5);
    EXPECT_NEAR(c.evaluate(7.5f), 0.5, 1e-5);
}

TEST_F(MiscComponentsTest, CurveLoadsFromASceneWithKeysInAnyOrder) {
    auto problems = loadText(R"({"format":1,"name":"t","objects":[{"id":"a","name":"A","components":[
        {"type":"CurveHolder","curve":{"keys":[{"time":2,"value":4,"inTangent":2},{"time":0,"value":0,"outTangent":2}]}}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    const auto& c = e().findByPath("/A")->getComponent<CurveHolder>()->curve;
    ASSERT_EQ(c.keys.size(), 2u);
    // Holds only if the keys end up sorted by time: from (0, 0) to (2, 4) with slope 2 at both
    // ends, t = 0.5 gives 1.
    EXPECT_NEAR(c.evaluate(0.5f), 1, 1e-5);
}

// ---- particles

TEST_F(MiscComponentsTest, ParticlesFollowTheEmissionRateAndDieAfterTheirLifetime) {
    auto& ps = object("dust").addComponent<ParticleSystem>();
    ps.emissionRate = 10;
    ps.startLifetime = 2;
    EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
    runFor(1);
    EXPECT_NEAR(ps.particleCount(), 10, 1);
    runFor(4);
    EXPECT_NEAR(ps.particleCount(), 20, 1) << "steady: rate × lifetime";

    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    runFor(2.1);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.emit(5);
    EXPECT_EQ(ps.particleCount(), 5);
    ps.maxParticles = 6;
    // emit() works on a stopped system but respects the limit: 5 + 5 would be 10, and maxParticles
    // leaves 6.
    ps.emit(5);
    EXPECT_EQ(ps.particleCount(), 6);
}

TEST_F(MiscComponentsTest, AOneCycleEffectEmitsForItsDurationThenFinishes) {
    auto& ps = object("burst").addComponent<ParticleSystem>();
    ps.loop = false;
    ps.duration = 1;
    ps.emissionRate = 20;
    ps.startLifetime = 0.5f;
    // Emission ends after 1 s and the last particle dies 0.5 s later, well within the 3 s.
    runFor(3);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

}  // namespace
