/*
 * Checks the ground-plane geometry of polylines and the lane lookup and data checks of a road
 * network. The polyline tests measure, place and project on lines small enough to work out by
 * hand, including degenerate ones. The network test first queries a valid layout of three lanes,
 * then breaks that same layout and compares the reported problems word for word.
 */
#include <gtest/gtest.h>

#include "platform/roads/level_route.h"
#include "platform/roads/road_network.h"
#include "platform/roads/roads_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// A quarter circle of radius r from (0,0,0) heading +z, turning right towards +x.
std::vector<Vector3> rightQuarter(float r, int steps) {
    std::vector<Vector3> out;
    for (int i = 0; i <= steps; ++i) {
        float a = static_cast<float>(i) / static_cast<float>(steps) * static_cast<float>(kPi) / 2;
        // The circle's centre is (r,0,0) and `a` is the angle swept so far: 0 gives the origin and
        // a quarter turn gives (r,0,r). steps must be above zero because it divides, and steps + 1
        // points come out.
        out.push_back({r - r * std::cos(a), 0, r * std::sin(a)});
    }
    return out;
}

}  // namespace

TEST(Polyline, MeasuresPlacesAndProjectsOnTheGround) {
    Polyline line({{0, 5, 0}, {0, 5, 10}, {10, 0, 10}});
    EXPECT_FLOAT_EQ(line.length(), 20);  // heights do not count
    // The first leg is 10 long, so 15 lies 5 along the second leg, at x = 5.
    Polyline::Place mid = line.at(15);
    EXPECT_NEAR(mid.position.x, 5, 1e-5);
    EXPECT_NEAR(mid.direction.x, 1, 1e-5);
    EXPECT_EQ(line.at(-3).position, (Vector3{0, 5, 0}));  // clamped
    EXPECT_NEAR(line.at(99).position.x, 10, 1e-5);

    // A point right of the first leg (heading +z: right is +x), and one left of the second.
    Polyline::Projection right = line.project({2, 0, 4});
    EXPECT_NEAR(right.distance, 4, 1e-5);
    EXPECT_NEAR(right.offset, 2, 1e-5);
    // The point is 6 along the second leg, giving 10 + 6 = 16, and 3 to its left. The offset
    // carries the side as its sign, while the gap is the plain distance.
    Polyline::Projection left = line.project({6, 0, 13});
    EXPECT_NEAR(left.distance, 16, 1e-5);
    EXPECT_NEAR(left.offset, -3, 1e-5);
    EXPECT_NEAR(left.gap, 3, 1e-5);
    // Looking only near the start finds the first leg even where the second is nearer.
    Polyline::Projection windowed = line.project({6, 0, 11}, 2, 5);
    // Without the window the point would land on the second leg, 1 away at distance 16; the first
    // leg ends at distance 10.
    EXPECT_LE(windowed.distance, 10.0f + 1e-4f);

    Polyline curve(rightQuarter(20, 32));
    EXPECT_NEAR(curve.length(), 20 * kPi / 2, 0.05);
    // The 32 chords head from about 1.4 to 88.6 degrees, so a turn taken between the end chords is
    // about 87.2. That is why the tolerance is 3.
    EXPECT_NEAR(curve.turn(0, curve.length()), 90, 3);
    EXPECT_NEAR(headingOf(curve.at(curve.length()).direction), 90, 3);
}

TEST(Polyline, EmptyAndSinglePointLinesAnswerWithoutFaulting) {
    Polyline none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.at(5).direction, Vector3::forward());
    EXPECT_EQ(none.project({1, 0, 1}).distance, 0);
    // One point counts as empty, yet it still has a position to measure from: (3,4) is 5 from the
    // origin.
    Polyline one({{3, 0, 4}});
    EXPECT_TRUE(one.empty());
    EXPECT_NEAR(one.project({0, 0, 0}).gap, 5, 1e-5);
    // The first leg has no length and so no direction; the answer has to come from the leg after
    // it.
    Polyline repeated({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}});
    EXPECT_EQ(repeated.at(0).direction, Vector3::forward());
}

class RoadNetworkTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The road types are registered before the base fixture is set up.
        registerRoadTypes(Registry::global());
        EngineTest::SetUp();
    }
};

TEST_F(RoadNetworkTest, FindsTheLaneGoingTheWayAndReportsBrokenData) {
    RoadNetwork& net = object("roads").addComponent<RoadNetwork>();
    net.roads = {{"High Street", 2, 12}};
    net.junctions = {{{0, 0, 60}, 8, JunctionKind::Cross}};
    // North-bound and south-bound lanes 3 m either side of x = 0, then a right turn.
    net.lanes = {{{{3, 0, 0}, {3, 0, 52}}, 3.5f, 13.9f, {2}, -1, 0},
                 {{{-3, 0, 52}, {-3, 0, 0}}, 3.5f, 13.9f, {}, -1, 0},
                 {rightQuarter(5, 8), 3.5f, 6, {}, 0, -1}};
    // Shifts the quarter circle to begin at (3,0,52), exactly where lane 0 ends, so the join has
    // no gap to report.
    for (Vector3& p : net.lanes[2].points) p = p + Vector3{3, 0, 52};
    EXPECT_EQ(net.problems(), std::vector<std::string>{});

    auto north = net.nearestLane({1, 0, 20}, {0, 0, 1});
    ASSERT_TRUE(north);
    EXPECT_EQ(north->lane, 0);
    EXPECT_NEAR(north->on.offset, -2, 1e-4);
    // The same point is 2 from the north-bound lane and 4 from the south-bound one, so the
    // direction and not the distance decides here.
    auto south = net.nearestLane({1, 0, 20}, {0, 0, -1});
    ASSERT_TRUE(south);
    EXPECT_EQ(south->lane, 1);
    EXPECT_FALSE(net.nearestLane({40, 0, 20}, {0, 0, 1}));
    EXPECT_TRUE(net.line(7).empty());

    // Lane 0 ends at (3,0,52) and lane 1 starts at (-3,0,52), which is the 6.00 m in the first
    // message. Problems are expected in lane order.
    net.lanes[0].next = {1, 9};
    net.lanes[1].junction = 4;
    net.lanes[2].points.resize(1);
    std::vector<std::string> problems = net.problems();
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0], "lane 0 ends 6.00 m from the start of lane 1, which goes on from it");
    EXPECT_EQ(problems[1], "lane 0 goes on to lane 9, which the network does not have");
    EXPECT_EQ(problems[2], "lane 1 names junction 4, which the network does not have");
    EXPECT_EQ(problems[3], "lane 2 has 1 point(s); a lane needs two");
}
