/*
 * Checks that fading and restoring a wheel put the matching configured colour on the Image of the
 * same object, at once and without a frame in between.
 */
#include "world/steering_visibility_handler.h"

#include "platform/ui/image.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class SteeringVisibilityHandlerTest : public ScriptScene {};

TEST_F(SteeringVisibilityHandlerTest, TheWheelFadesWhenLetGoAndComesBackOnTouch) {
    engine::GameObject& wheel = object("Wheel");
    auto& image = wheel.addComponent<engine::Image>();
    auto& fader = wheel.addComponent<busline::steeringVisibilityHandler>();
    // The colours differ in alpha alone, 0.3 against 1.
    fader.steeringColorFadedOut = {1, 1, 1, 0.3f};
    fader.steeringColorFull = {1, 1, 1, 1};
    fader.decreaseVisibility();
    EXPECT_EQ(image.color, (engine::Color{1, 1, 1, 0.3f}));
    fader.increaseVisibility();
    EXPECT_EQ(image.color, (engine::Color{1, 1, 1, 1}));
}

}  // namespace
