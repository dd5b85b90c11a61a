#include "support/traffic_soak.h"

#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Two simulated minutes of each shipped driving scene with its traffic and the bus going
// along its lane among it (the benchmark runs ten): no two cars ever overlap, none drives
// into the bus, none stands for long, and the traffic gets about. One case per scene, so
// that they run side by side.
class TrafficSoak : public ::testing::TestWithParam<traffic_soak::Scene> {};

TEST_P(TrafficSoak, TheSceneRunsItsTrafficWithoutContactOrStandstill) {
    const traffic_soak::Scene& s = GetParam();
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

INSTANTIATE_TEST_SUITE_P(EveryDrivingScene, TrafficSoak, ::testing::ValuesIn(traffic_soak::scenes()),
                         [](const ::testing::TestParamInfo<traffic_soak::Scene>& info) { return std::string(info.param.name); });

}  // namespace
