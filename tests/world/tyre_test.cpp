/*
 * Rolls a wheel's trigger over objects and checks the thump and the object's animator. Entering a
 * tyre starts the sound and later switches its animator off; leaving switches it on again from the
 * start of its state.
 */
#include "world/tyre.h"

#include "world/reactor_scene.h"

using namespace world_testing;

namespace {

class TyreTest : public ReactorTest {};

TEST_F(TyreTest, RollingOverATyreThumpsAndHoldsItsBounceUntilThePassIsOver) {
    engine::GameObject& wheel = volume("bus wheel");
    auto& t = wheel.addComponent<busline::TYRE>();
    auto& thump = sound(wheel);
    t.audio = &thump;
    engine::GameObject& tyre = mover("tyre");
    auto& bounce = animatorOn(tyre, "tyre", {});
    frames(1);

    enter(tyre);
    EXPECT_TRUE(thump.isPlaying());
    EXPECT_TRUE(bounce.enabled());
    // The hold falls between 0.4 and 0.6 s after entry.
    runFor(0.4);
    EXPECT_TRUE(bounce.enabled());
    runFor(0.2);
    EXPECT_FALSE(bounce.enabled());

    leave(tyre);
    EXPECT_TRUE(bounce.enabled());
    EXPECT_EQ(bounce.currentState(), "tyre");
    EXPECT_LT(bounce.stateTime(), 0.1f);
}

TEST_F(TyreTest, OtherObjectsAreIgnored) {
    engine::GameObject& wheel = volume("bus wheel");
    auto& t = wheel.addComponent<busline::TYRE>();
    t.audio = &sound(wheel);
    engine::GameObject& cone = mover("cone");
    // The cone has the same animator state as a tyre, so that state alone must not trigger a
    // reaction.
    auto& a = animatorOn(cone, "tyre", {});
    enter(cone);
    runFor(1);
    EXPECT_FALSE(t.audio->isPlaying());
    EXPECT_TRUE(a.enabled());
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

}  // namespace
