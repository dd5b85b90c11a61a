/*
 * Checks the cull distances a camera holds one frame after the component joins it. Eight of the 32
 * layers get their own, from 80 to 500; the rest stay at 0, which means the far plane.
 */
#include "level/level_fixture.h"

using namespace level_testing;

namespace {

class DifferentCameraFarTest : public LevelTest {};

TEST_F(DifferentCameraFarTest, NearSceneryLayersDropOutEarlyAndTheRestUseTheFarPlane) {
    GameObject& g = object("Camera");
    auto& camera = g.addComponent<engine::Camera>();
    g.addComponent<busline::differentCameraFar>();
    frames(1);
    std::vector<float> expected(32, 0.0f);
    expected[8] = 100;
    expected[9] = 150;
    expected[10] = 150;
    expected[11] = 80;
    expected[13] = 130;
    expected[16] = 110;
    expected[17] = 500;
    expected[18] = 500;
    EXPECT_EQ(camera.layerCullDistances(), expected);
}

}  // namespace
