/*
 * Checks the easing curves, the tweens that run on them and the looping shine effect. The tests
 * start a tween through the shared Tweener, advance simulated time with runFor and then read the
 * target, the completion count and the number of live tweens. Time scale decides which tweens
 * move, and kills, destroyed targets and throwing setters are the ways a tween can end early.
 */
#include <cmath>

#include "ui_fixture.h"

using namespace engine;

namespace {

class TweenTest : public ui_test::UiTest {
protected:
    Tweener& tw() { return *e().system<Tweener>(); }
};

TEST_F(TweenTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Casting the index to Ease relies on the enumerators counting up from zero without gaps, in
    // the order of their names.
    for (std::size_t i = 0; i < enumNames(Ease{}).size(); ++i) {
        auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(enumNames(Ease{})[i]);
        EXPECT_NEAR(evaluateEase(ease, 0), 0, 1e-6);
        EXPECT_NEAR(evaluateEase(ease, 1), 1, 1e-6);
    }
    EXPECT_FLOAT_EQ(evaluateEase(Ease::Linear, 0.25f), 0.25f);
    // Half way, the quartic leaves 0.5^4 = 0.0625 to go, hence 0.9375.
    EXPECT_FLOAT_EQ(evaluateEase(Ease::OutQuart, 0.5f), 0.9375f);
    EXPECT_FLOAT_EQ(evaluateEase(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_NEAR(evaluateEase(Ease::InOutSine, 0.25f), (1 - std::cos(kPi / 4)) / 2, 1e-6);
    EXPECT_GT(evaluateEase(Ease::OutBack, 0.7f), 1.0f);  // overshoots on the way
}

TEST_F(TweenTest, ScaleTweenShowsItsStartRunsItsCurveAndLandsExactly) {
    auto& g = object("Badge");
    int completed = 0;
    tw().tweenLocalScale(g.transform(), Vector3::zero(), {2, 2, 2}, 0.5,
                         {.ease = Ease::OutQuart, .onComplete = [&] { ++completed; }});
    // No frame has run yet: the start value is written by the call itself, so the object never
    // shows its old scale.
    EXPECT_EQ(g.transform().localScale(), Vector3::zero());
    EXPECT_TRUE(tw().isTweening(g));

    runFor(0.25);
    // 0.25 s of 0.5 s is half way, where the curve stands at 0.9375, so the scale is 1.875 of 2.
    EXPECT_NEAR(g.transform().localScale().x, 2 * 0.9375f, 1e-4);
    EXPECT_EQ(completed, 0);
    runFor(0.25);
    // Compared exactly, since the last step must land on the end value and not on a rounded
    // neighbour.
    EXPECT_EQ(g.transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw().isTweening(g));
    runFor(0.5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPausedAndScaledOnesWait) {
    auto& a = object("Scaled");
    auto& b = object("Unscaled");
    // -1 lies outside the 0 to 1 range, so reading 0 later proves that the setter was called with
    // the start value.
    float scaled = -1, unscaled = -1;
    tw().tweenFloat(a, 0, 1, 0.5, [&](float v) { scaled = v; });
    tw().tweenFloat(b, 0, 1, 0.5, [&](float v) { unscaled = v; }, {.unscaled = true, .onComplete = {}});
    e().time().timeScale = 0;

    runFor(0.25);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4);
    runFor(0.25);
    EXPECT_FLOAT_EQ(unscaled, 1);
    EXPECT_EQ(tw().activeCount(), 1u);

    // At double speed 0.25 s counts as 0.5 s, the whole duration of the tween that had been
    // waiting.
    e().time().timeScale = 2;
    runFor(0.25);
    EXPECT_FLOAT_EQ(scaled, 1);
}

TEST_F(TweenTest, KillByTargetAndDeadTargetsAndFaultySetters) {
    auto& g = object("Panel");
    int completed = 0;
    tw().scaleTo(g.transform(), {3, 3, 3}, 1, {.onComplete = [&] { ++completed; }});
    tw().tweenLocalPosition(g.transform(), Vector3::zero(), {0, 10, 0}, 1);
    runFor(0.5);
    // Killing by the object stops the tweens of its components too, where they are.
    EXPECT_EQ(tw().killTweensOf(g), 2);
    // The scale is caught part way; a kill without the finish flag neither moves it on nor calls
    // onComplete.
    Vector3 held = g.transform().localScale();
    runFor(1);
    EXPECT_EQ(g.transform().localScale(), held);
    EXPECT_EQ(completed, 0);

    // Finishing a kill jumps to the end and reports completion.
    TweenId id = tw().scaleTo(g.transform(), {5, 5, 5}, 1, {.onComplete = [&] { ++completed; }});
    EXPECT_TRUE(tw().kill(id, true));
    EXPECT_EQ(g.transform().localScale(), (Vector3{5, 5, 5}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw().isActive(id));

    // A destroyed target ends its tween quietly; a throwing setter is reported once.
    tw().scaleTo(g.transform(), Vector3::one(), 1);
    auto& h = object("Faulty");
    int calls = 0;
    tw().tweenFloat(h, 0, 1, 1, [&](float v) {
        // The start value 0 passes, so the throw comes from a later step. A count of one at the
        // end shows that the tween was dropped after its first failure.
        if (v > 0 && ++calls > 0)
            throw std::runtime_error("setter broke");
    });
    destroy(g);
    runFor(0.5);
    EXPECT_EQ(tw().activeCount(), 0u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_TRUE(e().log().contains("setter broke"));
}

TEST_F(TweenTest, ShineLoopsWhileEnabledAndPlayRestartsIt) {
    auto& shine = object("Logo").addComponent<ShineEffect>();
    runFor(0.25);
    EXPECT_NEAR(shine.location(), 0.25f, 1e-4);
    runFor(1.0);
    EXPECT_NEAR(shine.location(), 0.25f, 1e-4);  // looped once

    shine.setEnabled(false);
    runFor(0.5);
    EXPECT_NEAR(shine.location(), 0.25f, 1e-4);
    // play both enables the effect again and puts it back to 0.
    shine.play();
    EXPECT_TRUE(shine.enabled());
    EXPECT_FLOAT_EQ(shine.location(), 0);
    runFor(0.5);
    EXPECT_NEAR(shine.location(), 0.5f, 1e-4);

    e().time().timeScale = 0;
    runFor(0.25);
    EXPECT_NEAR(shine.location(), 0.5f, 1e-4);
    shine.ignoreTimeScale = true;
    runFor(0.25);
    EXPECT_NEAR(shine.location(), 0.75f, 1e-4);

    // A zero duration leaves the location where it was, and the warning appears once although many
    // frames run.
    shine.duration = 0;
    runFor(0.5);
    EXPECT_NEAR(shine.location(), 0.75f, 1e-4);
    std::size_t warnings = 0;
    for (const auto& line : e().log().lines()) warnings += line.text.find("UIShiny") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
}

}  // namespace
