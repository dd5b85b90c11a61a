#include "app/headless/autopilot.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/headless/runner.h"
#include "app/scenario_run.h"

namespace app::headless {
namespace {

namespace fs = std::filesystem;
using engine::Polyline;
using engine::Vector3;

TEST(AutopilotSpeeds, BrakingAndBendSpeeds) {
    struct Case {
        float gap, target, decel, want;
    } braking[] = {
        {0, 5, 2, 5},                   // no room: the target itself
        {-3, 5, 2, 5},                  // past it: the same
        {10, 0, 2, std::sqrt(40.0f)},   // v² = 2 a d
        {10, 4, 2, std::sqrt(56.0f)},   // v² = u² + 2 a d
        {10, -1, 2, std::sqrt(40.0f)},  // a target below zero is zero
    };
    for (const auto& c : braking)
        EXPECT_NEAR(pilot::brakingSpeed(c.gap, c.target, c.decel), c.want, 1e-4) << c.gap << " " << c.target;
    EXPECT_FLOAT_EQ(pilot::cornerSpeed(0, 1.6f, 11), 11) << "a straight";
    EXPECT_NEAR(pilot::cornerSpeed(1 / 30.0f, 1.6f, 20), std::sqrt(48.0f), 1e-4) << "v² = a r";
    EXPECT_NEAR(pilot::cornerSpeed(-1 / 30.0f, 1.6f, 20), std::sqrt(48.0f), 1e-4) << "a left bend as a right one";
    EXPECT_FLOAT_EQ(pilot::cornerSpeed(1 / 1000.0f, 1.6f, 11), 11) << "never above the cap";
}

// 200 m straight north, then a right-hand quarter circle of 20 m radius, then 100 m east.
Polyline straightThenBend() {
    std::vector<Vector3> p;
    for (int z = 0; z <= 200; z += 4) p.push_back({0, 0, static_cast<float>(z)});
    for (int k = 1; k <= 18; ++k) {
        const float a = 5.0f * k * engine::kDeg2Rad;
        p.push_back({20 - 20 * std::cos(a), 0, 200 + 20 * std::sin(a)});
    }
    for (int x = 24; x <= 120; x += 4) p.push_back({static_cast<float>(x), 0, 220});
    return Polyline(std::move(p));
}

TEST(AutopilotSpeeds, PlanSlowsForTheBendInTimeAndStandsAtTheStop) {
    const Polyline line = straightThenBend();
    const pilot::BendProfile bends(line);
    EXPECT_NEAR(pilot::curvatureAt(line, 100, 4), 0, 1e-4);
    EXPECT_NEAR(pilot::curvatureAt(line, 215, 4), 1 / 20.0f, 0.01f) << "positive to the right";
    pilot::SpeedLimits limits;
    limits.cruise = 11;
    const float bend = pilot::cornerSpeed(1 / 20.0f, limits.lateral, limits.cruise);
    // Far from the bend: the cruise; then lower and lower as it comes, and the bend's
    // own speed (within the sampling) at its start.
    EXPECT_FLOAT_EQ(pilot::plannedSpeed(bends, 0, 1000, limits), 11);
    float before = 12;
    for (float d : {180.0f, 188.0f, 195.0f, 199.0f}) {
        const float v = pilot::plannedSpeed(bends, d, 1000, limits);
        EXPECT_LT(v, before) << d;
        // The bend is seen through a window of 4 m either side (it starts to count there),
        // sampled every 2 m.
        EXPECT_LE(v, pilot::brakingSpeed(204 - d, bend, limits.decel) + 0.1f) << "brakes in time for the bend, at " << d;
        before = v;
    }
    // (The line's segments turn 5 degrees at a time: the bend is measured within that.)
    EXPECT_NEAR(pilot::plannedSpeed(bends, 205, 1000, limits), bend, 0.8f);
    // A stop ahead: slowed for, crawled up to, and still at it.
    EXPECT_NEAR(pilot::plannedSpeed(bends, 0, 20, limits), pilot::brakingSpeed(20, 0, limits.decel), 1e-4);
    EXPECT_FLOAT_EQ(pilot::plannedSpeed(bends, 0, 0.32f, limits), limits.creep);
    EXPECT_FLOAT_EQ(pilot::plannedSpeed(bends, 0, 1, limits), pilot::brakingSpeed(1, 0, limits.decel));
    EXPECT_FLOAT_EQ(pilot::plannedSpeed(bends, 0, 0.2f, limits), 0);
}

TEST(AutopilotPedals, ThrottleBrakeAndTheHandbrakeAtAStandstill) {
    struct Case {
        float speed, target;
        bool throttle, brake, handbrake;
    } cases[] = {
        {0, 0, false, false, true},                                  // standing: the handbrake, never the brake (reverse)
        {0.2f, 0, false, false, true},  {5, 0, false, true, false},  // stopping
        {5, 8, true, false, false},                                  // below the target: pull
        {8, 8, true, false, false},                                  // at it: hold it
        {10, 8, false, true, false},                                 // well above it: brake
        {8.5f, 8, false, false, false},                              // a little above: coast
    };
    for (const auto& c : cases) {
        const pilot::Pedals p = pilot::pedalsFor(c.speed, c.target, 3);
        SCOPED_TRACE(testing::Message() << c.speed << " -> " << c.target);
        EXPECT_EQ(p.throttle > 0, c.throttle);
        EXPECT_EQ(p.brake > 0, c.brake);
        EXPECT_EQ(p.handbrake > 0, c.handbrake);
    }
    EXPECT_GT(pilot::pedalsFor(10, 4, 3).brake, pilot::pedalsFor(9, 8, 3).brake) << "harder for more to take off";
}

TEST(AutopilotSteering, PursuitTurnsOntoTheArcThroughTheAim) {
    const Vector3 north{0, 0, 1};
    EXPECT_FLOAT_EQ(pilot::pursuitSteer({0, 0, 0}, north, {0, 0, 10}, 6, 40), 0);
    EXPECT_GT(pilot::pursuitSteer({0, 0, 0}, north, {2, 0, 10}, 6, 40), 0) << "to the right (+x)";
    EXPECT_LT(pilot::pursuitSteer({0, 0, 0}, north, {-2, 0, 10}, 6, 40), 0) << "to the left";
    EXPECT_FLOAT_EQ(pilot::pursuitSteer({0, 0, 0}, north, {1, 0, -10}, 6, 40), 1) << "behind: full lock";
    // A point of a circle of radius 25 through the rear axle: the wheels at atan(L / R).
    const float r = 25, a = 0.4f;
    const Vector3 aim{r - r * std::cos(a), 0, r * std::sin(a)};
    const float want = std::atan(6 / r) * engine::kRad2Deg / 40;
    EXPECT_NEAR(pilot::pursuitSteer({0, 0, 0}, north, aim, 6, 40), want, 1e-4);
    // The same seen from a bus facing east and standing elsewhere.
    EXPECT_NEAR(pilot::pursuitSteer({100, 0, 50}, {1, 0, 0}, {100 + aim.z, 0, 50 - aim.x}, 6, 40), want, 1e-4);
    EXPECT_FLOAT_EQ(pilot::pursuitSteer({0, 0, 0}, north, {3, 0, 0.5f}, 6, 40), 1) << "at most full lock";
}

// A road 200 m north with a stop at 150 m, a bus at its start, a van across the lane at
// 60 m and a wall beside the road; scenarios run against it through the runner.
class AutopilotRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "busline-autopilot-test-XXXXXX").string();
        content_ = ::mkdtemp(pattern.data());
        fs::create_directories(content_ / "scenes");
        const std::string bus = R"({ "id": "bus", "name": "Bus", "tag": "Player", "position": [0, 1.6, 0],
              "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider", "size": [2.6, 3.2, 11] },
                              { "type": "VehicleController", "engineRunning": true } ] })";
        std::ofstream(content_ / "road.json") << R"({ "format": 1, "name": "road", "objects": [ )" << bus << R"(,
            { "id": "level", "name": "Level", "components": [ { "type": "LevelRoute",
                "points": [[0, 0.06, 0], [0, 0.06, 200]],
                "stops": [ { "at": 150, "kind": "End", "name": "Depot" } ] } ] },
            { "id": "van", "name": "Van", "parent": "level", "position": [0, 1.2, 60],
              "components": [ { "type": "Rigidbody", "isKinematic": true }, { "type": "BoxCollider", "size": [2, 2.4, 5] } ] },
            { "id": "wall", "name": "Wall", "position": [-10, 1.5, 10],
              "components": [ { "type": "BoxCollider", "size": [1, 3, 20] } ] } ] })";
        std::ofstream(content_ / "plain.json") << R"({ "format": 1, "name": "plain", "objects": [ )" << bus << "] }";
        // The road with the player's on-screen controls, their gas pedal put away.
        std::ofstream(content_ / "controls.json") << R"({ "format": 1, "name": "controls", "objects": [ )" << bus << R"(,
            { "id": "level", "name": "Level", "components": [ { "type": "LevelRoute",
                "points": [[0, 0.06, 0], [0, 0.06, 200]], "stops": [ { "at": 150, "kind": "End", "name": "Depot" } ] } ] },
            { "id": "canvas", "name": "Canvas", "components": [ { "type": "MobileControls", "gas": "#pedal" } ] },
            { "id": "pedal", "name": "Pedal", "parent": "canvas", "active": false } ] })";
        // A route whose last stop lies past its end, with a wall beyond the end.
        std::ofstream(content_ / "short.json") << R"({ "format": 1, "name": "short", "objects": [ )" << bus << R"(,
            { "id": "level", "name": "Level", "components": [ { "type": "LevelRoute",
                "points": [[0, 0.06, 0], [0, 0.06, 40]], "stops": [ { "at": 60, "kind": "End", "name": "Far" } ] } ] },
            { "id": "wall", "name": "Wall", "position": [0, 1.5, 47.5], "components": [ { "type": "BoxCollider", "size": [8, 3, 1] } ] } ] })";
    }
    static void TearDownTestSuite() { fs::remove_all(content_); }

    using Run = ScenarioRun;
    static Run run(const std::string& text) { return runScenarioOn(content_, text); }

    static inline fs::path content_;
};

// Behind a body in its lane the bus stops short of it and waits; when the wait runs out
// the failure says where the bus stood and what it waited for.
TEST_F(AutopilotRun, WaitsBehindABodyAndFailsClearlyWhenTimeRunsOut) {
    Run r =
        run("load \"road.json\"\n"
            "drive route within 40\n"
            "expect position tag:Player z between 45 51\n"
            "expect speed tag:Player km/h < 1\n"
            "expect contacts 0\n");
    EXPECT_EQ(r.err, "");
    const std::string head = "t.scn:2: expected the bus to drive its route within 40 s, got it stood at (0 1.6 ";
    ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" m along the 200 m route, at 0 km/h, waiting for /Level/Van\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.result.failed, 1) << r.out;
    EXPECT_EQ(r.result.passed, 3);
}

// Taken over already (or with nothing left to drive) it hands back at once, counting
// nothing; taken over mid-way, it hands back then.
TEST_F(AutopilotRun, HandsBackAtOnceWhenTheLevelHasTheBus) {
    Run r =
        run("load \"road.json\"\n"
            "set Rigidbody.isKinematic on tag:Player true\n"
            "drive route\n"
            "expect position tag:Player 0 1.6 0\n"
            "set Rigidbody.isKinematic on tag:Player false\n"
            "set VehicleController.canControl false\n"
            "drive route\n"
            "expect position tag:Player 0 1.6 0\n"
            "set VehicleController.canControl true\n"
            "set Transform.position on /Level/Van 20 1.2 60\n"
            "drive route\n"
            "expect position tag:Player 0 1.6 199 within 1.5\n"
            "drive route\n"
            "expect position tag:Player 0 1.6 199 within 1.5\n"
            "route stats\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.result.failed, 0) << r.out;
    // Past the end stop nobody acts at, to the end of the route.
    EXPECT_NE(r.out.find("t.scn:15: route length 200.0 m, driven 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", stops 1 of 1, contacts 0\n"), std::string::npos) << r.out;
}

// A stop past the end of the route's line is stood at where the line ends, not driven on to.
TEST_F(AutopilotRun, AStopPastTheEndIsStoodAtTheEnd) {
    Run r =
        run("load \"short.json\"\n"
            "drive route within 60\n"
            "expect position tag:Player 0 1.6 39 within 1.5\n"
            "expect contacts 0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.result.failed, 0) << r.out;
}

// The player's on-screen controls put away (their gas pedal hidden): the level has the bus.
TEST_F(AutopilotRun, HandsBackWhileTheDrivingControlsAreHidden) {
    Run r =
        run("load \"controls.json\"\n"
            "drive route\n"
            "expect position tag:Player 0 1.6 0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.result.failed, 0) << r.out;
}

TEST_F(AutopilotRun, KnocksCountSolidThingsWithoutABody) {
    Run r =
        run("load \"road.json\"\n"
            "expect contacts 0\n"
            "drive throttle 0.5 steer -1 for 12\n"
            "expect contacts 1\n"
            "route stats\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.result.failed, 0) << r.out;
    EXPECT_NE(r.out.find("contacts 1 (the last: /Wall)\n"), std::string::npos) << r.out;
    // A scene loaded again starts the count again.
    EXPECT_EQ(
        run("load \"road.json\"\ndrive throttle 0.5 steer -1 for 12\nload \"road.json\"\nexpect contacts 0\n").result.failed, 0);
}

TEST_F(AutopilotRun, WrongUsesAreOneClearError) {
    struct Case {
        const char* line;
        const char* err;
    } cases[] = {
        {"drive route speed", "unexpected speed: write drive route [speed KMH] [within SECONDS]"},
        {"drive route fast 3", "unexpected fast: write drive route [speed KMH] [within SECONDS]"},
        {"drive route speed 200", "the speed must be between 5 and 120 km/h, got 200"},
        {"drive route speed 30 speed 40", "unexpected speed: write drive route [speed KMH] [within SECONDS]"},
        {"route", "route goes with stats: write route stats [clock FIELD]"},
        {"route stats clock", "unexpected clock: write route stats [clock FIELD]"},
        {"route stats clock VehicleController.engineRunning",
         "the clock must be a number; VehicleController.engineRunning is a bool"},
        {"expect contacts", "too few words: write contacts N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Run r = run(std::string("load \"plain.json\"\n") + c.line + "\n");
        EXPECT_EQ(r.err, std::string("t.scn:2: error: ") + c.err + "\n");
    }
    Run none = run("load \"plain.json\"\ndrive route\n");
    EXPECT_EQ(none.err, "t.scn:2: error: drive route: no level route (LevelRoute) on an object active in the hierarchy\n");
}

}  // namespace
}  // namespace app::headless
