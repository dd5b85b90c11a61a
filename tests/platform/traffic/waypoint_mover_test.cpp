/*
 * Drives a WaypointMover along a WaypointPath in simulated time and compares its position,
 * heading, waypoint index and end flag with values worked out by hand. Most cases build a path
 * with makePath, attach a mover with makeMover, let time pass with runFor and then look at the
 * result through the fixture's mover pointer. The scene case instead wires both components from
 * text and looks the car up by its path. Warnings are checked by counting matching log lines, so
 * one that repeats fails as surely as one that is absent.
 */
#include "platform/traffic/waypoint_mover.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/traffic/traffic_register.h"
#include "platform/traffic/waypoint_path.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// The constructor fills the global registry during static initialization, before a test here runs;
// the scene case names both components only as text.
struct Registered {
    Registered() { registerTrafficTypes(Registry::global()); }
} registered;

// Heading in degrees about the vertical axis: +z gives 0 and +x gives 90. atan2 answers below zero
// when x is negative, so facing -x comes out as -90 and is returned as 270.
float yawOf(const Transform& t) {
    Vector3 f = t.forward();
    float yaw = std::atan2(f.x, f.z) * kRad2Deg;
    return yaw < 0 ? yaw + 360 : yaw;
}

int countLines(const Log& log, const std::string& fragment) {
    int n = 0;
    // The comparison adds 0 or 1, so a line counts once however often it holds the fragment.
    for (const auto& line : log.lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
}

class WaypointMoverTest : public testing_support::EngineTest {
protected:
    // A path of points placed as children of an object standing at `origin`.
    WaypointPath& makePath(const std::vector<Vector3>& points, Vector3 origin = {}) {
        GameObject& p = object("path");
        p.transform().setPosition(origin);
        // Creation order becomes child order, and so the order of the path.
        for (std::size_t i = 0; i < points.size(); ++i)
            object("wp" + std::to_string(i), &p).transform().setLocalPosition(points[i]);
        return p.addComponent<WaypointPath>();
    }
    WaypointMover& makeMover(WaypointPath& path, float speed) {
        auto& m = object("car").addComponent<WaypointMover>();
        m.setPath(&path);
        m.speed = speed;
        // Zero must not keep the car from turning: the walking case expects yaws of 90 and 180 on
        // its later legs with this setting.
        m.turnSpeed = 0;
        return m;
    }
    // Needs mover to be assigned first; it is null at the start of a test.
    Vector3 at() const { return mover->transform().position(); }

    WaypointMover* mover = nullptr;
};

TEST_F(WaypointMoverTest, PathPointsAreTheChildrenWorldPositionsInChildOrder) {
    WaypointPath& path = makePath({{0, 0, 10}, {10, 0, 10}}, {100, 0, 0});
    std::vector<Vector3> want{{100, 0, 10}, {110, 0, 10}};
    EXPECT_EQ(path.points(), want);
    EXPECT_EQ(path.count(), 2);
    // Two points have the indices 0 and 1, so 2 is the first one past the end and gives an empty
    // optional.
    EXPECT_FALSE(path.point(2).has_value());
    path.transform().setPosition({0, 0, 0});
    EXPECT_EQ(path.point(1), (Vector3{10, 0, 10})) << "moving the path moves its points";
}

TEST_F(WaypointMoverTest, WalksThePointsInOrderFacingTheWayItGoesAndStopsAtTheEnd) {
    WaypointPath& path = makePath({{0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
    mover = &makeMover(path, 10);
    int ends = 0;
    mover->onReachedEnd.addListener([&] { ++ends; });

    struct Sample {
        // Time since the start of the walk, not a duration; the loop runs only the difference from
        // the previous sample.
        double until;
        Vector3 position;
        float yaw;
        // Index of the waypoint the car is making for, not an angle.
        int heading;
    };
    // At speed 10 each leg takes one second, so the samples fall in mid-leg, clear of the corners.
    // After 1.5 s the car has gone 15: 10 up the first leg and 5 along the second, which is (5, 0,
    // 10).
    const Sample samples[] = {
        {0.5, {0, 0, 5}, 0, 0},     // up the first leg
        {1.5, {5, 0, 10}, 90, 1},   // turned right for the second
        {2.5, {10, 0, 5}, 180, 2},  // and back along the third
    };
    double now = 0;
    for (const auto& s : samples) {
        runFor(s.until - now);
        now = s.until;
        SCOPED_TRACE(s.until);
        EXPECT_NEAR(at().x, s.position.x, 1e-3);
        EXPECT_NEAR(at().z, s.position.z, 1e-3);
        EXPECT_NEAR(yawOf(mover->transform()), s.yaw, 1e-2);
        EXPECT_EQ(mover->currentWaypoint, s.heading);
        EXPECT_FALSE(mover->reachedEnd);
    }
    // This runs to 4.5 s although the 30 units are done at 3 s, so an overshoot would show. The
    // index stays on the last point, 2, rather than moving past it.
    runFor(2);
    EXPECT_TRUE(mover->reachedEnd);
    EXPECT_EQ(at(), (Vector3{10, 0, 0}));
    EXPECT_EQ(mover->currentWaypoint, 2);
    EXPECT_EQ(ends, 1) << "the end is announced once";
    runFor(1);
    EXPECT_EQ(at(), (Vector3{10, 0, 0}));
}

TEST_F(WaypointMoverTest, SettingTheCurrentWaypointAheadSkipsThePointsInBetween) {
    WaypointPath& path = makePath({{0, 0, 10}, {0, 0, 20}, {0, 0, 30}, {40, 0, 30}});
    mover = &makeMover(path, 10);
    runFor(0.5);
    mover->currentWaypoint = 3;
    runFor(1);
    // From (0,0,5) straight for (40,0,30): 10 m along that line.
    Vector3 dir = (Vector3{40, 0, 30} - Vector3{0, 0, 5}).normalized();
    EXPECT_NEAR(at().x, dir.x * 10, 0.2);
    EXPECT_NEAR(at().z, 5 + dir.z * 10, 0.2);
    // The line from (0,0,5) to (40,0,30) is about 47.2 long, or 4.72 s at speed 10; one second is
    // already gone, so five more are enough.
    runFor(5);
    EXPECT_TRUE(mover->reachedEnd);
    EXPECT_EQ(at(), (Vector3{40, 0, 30}));

    mover->currentWaypoint = 0;  // sent back after stopping: it goes again
    runFor(0.5);
    EXPECT_FALSE(mover->reachedEnd);
    EXPECT_LT(at().x, 40);
}

TEST_F(WaypointMoverTest, LoopsBackToTheFirstPoint) {
    WaypointPath& path = makePath({{0, 0, 10}, {10, 0, 10}});
    mover = &makeMover(path, 10);
    mover->loop = true;
    runFor(2.5);  // 10 to the first, 10 to the second, then back along the way to the first
    EXPECT_FALSE(mover->reachedEnd);
    EXPECT_EQ(mover->currentWaypoint, 0);
    EXPECT_NEAR(at().x, 5, 1e-3);
    EXPECT_NEAR(at().z, 10, 1e-3);
}

TEST_F(WaypointMoverTest, AnIndexOutsideThePathWarnsOnceAndHoldsStillUntilFixed) {
    // With three points, 3 is the first index past the end, 7 is well beyond it and -1 lies below
    // the start.
    for (int bad : {7, 3, -1}) {
        SCOPED_TRACE(bad);
        restart();
        WaypointPath& path = makePath({{0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
        mover = &makeMover(path, 10);
        runFor(0.5);
        mover->currentWaypoint = bad;
        runFor(1);
        EXPECT_NEAR(at().z, 5, 0.2);
        EXPECT_EQ(countLines(e().log(), "current waypoint " + std::to_string(bad) + " is outside"), 1);
        EXPECT_EQ(e().log().errorCount(), 0u);
        mover->currentWaypoint = 2;
        // The car resumes from where it was held: z 5 plus one second at speed 10 is 15, on the
        // way to the point at 30.
        runFor(1);
        EXPECT_NEAR(at().z, 15, 0.2);
    }
}

TEST_F(WaypointMoverTest, MovesOnlyWhileEnabledAndInScaledTime) {
    WaypointPath& path = makePath({{0, 0, 100}});
    mover = &makeMover(path, 10);
    mover->setEnabled(false);
    runFor(1);
    EXPECT_EQ(at(), Vector3::zero());
    mover->setEnabled(true);
    e().time().timeScale = 0;
    runFor(1);
    EXPECT_EQ(at(), Vector3::zero());
    e().time().timeScale = 0.5;
    // runFor counts unscaled time, so at half scale one second moves the car for only half a
    // second, 5 units.
    runFor(1);
    EXPECT_NEAR(at().z, 5, 0.2);
}

TEST_F(WaypointMoverTest, TurnsAtItsTurnSpeed) {
    WaypointPath& path = makePath({{100, 0, 0}});
    mover = &makeMover(path, 1);
    mover->turnSpeed = 90;
    runFor(0.5);
    EXPECT_NEAR(yawOf(mover->transform()), 45, 1.0);
    // The car starts facing +z and must turn to +x. After 1.5 s at 90 degrees a second an
    // unchecked turn would have reached 135; it has to stop at 90.
    runFor(1);
    EXPECT_NEAR(yawOf(mover->transform()), 90, 1e-2);
}

TEST_F(WaypointMoverTest, ANewPathStartsFromItsFirstPointAndNoPathWarnsOnce) {
    WaypointPath& first = makePath({{0, 0, 1}});
    mover = &makeMover(first, 10);
    runFor(0.5);
    ASSERT_TRUE(mover->reachedEnd);
    WaypointPath& second = makePath({{0, 0, -10}, {0, 0, -20}});
    mover->setPath(&second);
    // No time has run since setPath, so the call itself must reset the flag and the index.
    EXPECT_FALSE(mover->reachedEnd);
    EXPECT_EQ(mover->currentWaypoint, 0);
    runFor(3);
    EXPECT_TRUE(mover->reachedEnd);
    EXPECT_EQ(at(), (Vector3{0, 0, -20}));

    e().destroy(second.gameObject());
    // The old walk has ended, so the index is set back to make the mover want to move again; it
    // must then treat its destroyed path as none.
    mover->currentWaypoint = 0;
    runFor(1);
    EXPECT_EQ(countLines(e().log(), "it has no path to walk"), 1);
}

TEST_F(WaypointMoverTest, ASceneWiresTheMoverToItsPath) {
    auto problems = loadText(R"({ "format": 1, "name": "t", "objects": [
        { "id": "path", "name": "Path", "components": [ { "type": "WaypointPath" } ] },
        { "id": "a", "name": "A", "parent": "path", "position": [0, 0, 4] },
        { "id": "car", "name": "Car", "components": [
            { "type": "WaypointMover", "path": "#path", "speed": 2, "currentWaypoint": 0, "loop": false } ] } ] })");
    ASSERT_TRUE(problems.empty()) << problems.front();
    runFor(1);
    auto* car = e().findByPath("/Car");
    ASSERT_NE(car, nullptr);
    // A stands 4 units ahead, so one second at speed 2 leaves the car halfway.
    EXPECT_NEAR(car->transform().position().z, 2, 0.05);
}

}  // namespace
