#include "support/traffic_soak.h"

#include <iostream>

#include <gtest/gtest.h>

namespace {

// Two simulated minutes of each shipped driving scene with its traffic and the bus going
// along its lane among it (the benchmark runs ten): no two cars ever overlap, none drives
// into the bus, none stands for long, and the traffic gets about.
TEST(TrafficSoak, EveryDrivingSceneRunsItsTrafficWithoutContactOrStandstill) {
    for (const traffic_soak::Scene& s : traffic_soak::scenes()) {
        SCOPED_TRACE(s.name);
        traffic_soak::Run run = traffic_soak::soak(s, 120);
        ASSERT_TRUE(run.opened) << run.problem;
        const auto& f = run.watch.figures();
        std::cout << s.name << ": " << run.watch.summary() << "; the bus went " << run.busMetres << " m\n";
        EXPECT_GE(f.cars, 38) << "the ambient cars and the level's own";
        EXPECT_EQ(f.carOverlaps, 0);
        EXPECT_EQ(f.busOverlaps, 0);
        EXPECT_LT(f.longestStill, 30);
        EXPECT_LT(f.longestUnexplained, 1);
        EXPECT_GT(f.metres, f.cars * 120 * 4.0f);
        EXPECT_GT(run.busMetres, 300);
        EXPECT_TRUE(run.trafficWarnings.empty()) << run.trafficWarnings.front();
    }
}

}  // namespace
