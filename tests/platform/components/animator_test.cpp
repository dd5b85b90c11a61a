/*
 * Runs the animator inside the fixture's engine and checks it through what a probe component
 * hears. A small JSON scene binds timed events on the Driver's states to the probe's method, so
 * letting time pass moves the animator, which calls the probe, whose list the tests then count or
 * compare. Both component types must be in the global registry before the scene text loads, since
 * the scene names them by string. The older clip-based component is tested at the end on a bare
 * object, without that scene.
 */
#include "platform/components/animator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/components/animation.h"
#include "platform/components/components_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Receives animation events and fires bound calls at the animator, as a button would.
class AnimatorProbe : public Behaviour {
public:
    // Kept in order of arrival and not cleared during a test, so counts build up from the moment
    // the scene loads.
    std::vector<std::string> heard;
    EventList onPress;
    static void describe(TypeBuilder<AnimatorProbe>& t) {
        // These strings are the names the scene text uses for the bound calls; renaming one here
        // means changing kScene too.
        t.field("onPress", &AnimatorProbe::onPress).method("hear", &AnimatorProbe::hear);
    }
    void hear(const std::string& what) { heard.push_back(what); }
};

// A namespace-scope object, so its constructor registers the types during static initialisation,
// before a test can load kScene.
struct Registered {
    Registered() {
        registerComponentTypes(Registry::global());
        Registry::global().add<AnimatorProbe>("AnimatorProbe");
    }
} registered;

// Walk loops for 1 s with a step at 0.25 s and a start mark at 0; Wave plays 1 s once.
constexpr const char* kScene = R"({"format":1,"name":"t","objects":[
    {"id":"p","name":"Probe","components":[{"type":"AnimatorProbe","onPress":[
        {"target":"#d:Animator","method":"play","arg":"Wave"},
        {"target":"#d:Animator","method":"setBoolTrue","arg":"doorOpen"}]}]},
    {"id":"d","name":"Driver","components":[{"type":"Animator","bools":["doorOpen","seated"],"states":[
        {"name":"Walk","length":1,"loop":true,"events":[
            {"time":0.25,"calls":[{"target":"#p:AnimatorProbe","method":"hear","arg":"step"}]},
            {"time":0,"calls":[{"target":"#p:AnimatorProbe","method":"hear","arg":"start"}]}]},
        {"name":"Wave","length":1,"events":[
            {"time":1,"calls":[{"target":"#p:AnimatorProbe","method":"hear","arg":"end"}]},
            {"time":0.5,"calls":[{"target":"#p:AnimatorProbe","method":"hear","arg":"hand"}]}]}]}]}]})";

class AnimatorTest : public testing_support::EngineTest {
protected:
    // The base set-up comes first because loading needs its engine. A load problem fails the
    // assertion, and gtest then skips the test body, so the null pointers below are not used. The
    // message is built only on failure, so front() is not called on an empty list.
    void SetUp() override {
        EngineTest::SetUp();
        auto problems = loadText(kScene);
        ASSERT_TRUE(problems.empty()) << problems.front();
        probe = e().findByPath("/Probe")->getComponent<AnimatorProbe>();
        animator = e().findByPath("/Driver")->getComponent<Animator>();
    }
    long count(const std::string& what) const { return std::count(probe->heard.begin(), probe->heard.end(), what); }

    AnimatorProbe* probe = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TheFirstStatePlaysOnEnableAndEventsFireOncePerLoop) {
    EXPECT_EQ(animator->currentState(), "Walk");
    struct Checkpoint {
        double at;
        long steps, starts;
    };
    // Starts fall at 0, 1, 2 and 3 s and steps at 0.25, 1.25, 2.25 and 3.25 s, which gives four of
    // each by 3.3 s. The checkpoints keep clear of the event times, so frame rounding cannot
    // change a count.
    const Checkpoint table[] = {{0.2, 0, 1}, {0.3, 1, 1}, {1.2, 1, 2}, {1.3, 2, 2}, {3.3, 4, 4}};
    double now = 0;
    for (const auto& c : table) {
        runFor(c.at - now);
        now = c.at;
        EXPECT_EQ(count("step"), c.steps) << "at " << c.at << " s";
        EXPECT_EQ(count("start"), c.starts) << "at " << c.at << " s";
    }
    // Whole loops are counted in, not wrapped away: 3.3 s of a 1 s state reads 3.3, not 0.3.
    EXPECT_NEAR(animator->normalizedTime(), 3.3, 1e-3);
}

TEST_F(AnimatorTest, AStateThatDoesNotLoopFiresInTimeOrderAndHoldsItsLastFrame) {
    animator->play("Wave");
    runFor(3);
    // The scene lists "end" before "hand", so this order comes from the event times. An event at
    // exactly the state's length still fires, and Walk's "start" is missing because play() came
    // before any frame ran.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"hand", "end"}));
    EXPECT_TRUE(animator->isPlaying("Wave"));
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1);
}

TEST_F(AnimatorTest, PlayingAnUnknownStateWarnsOnceAndChangesNothing) {
    runFor(0.5);
    const auto warningsBefore = e().log().lines().size();
    animator->play("Moonwalk");
    // Counts lines of every kind, so exactly one more also shows that nothing else was logged.
    EXPECT_EQ(e().log().lines().size(), warningsBefore + 1);
    EXPECT_TRUE(e().log().contains("Moonwalk"));
    EXPECT_EQ(animator->currentState(), "Walk");
    EXPECT_NEAR(animator->normalizedTime(), 0.5, 1e-3);
}

TEST_F(AnimatorTest, RebindGoesBackToTheDefaultStateAndParameters) {
    animator->defaultState = "Wave";
    animator->setBool("doorOpen", true);
    animator->setBool("improvised", true);
    runFor(0.5);
    animator->rebind();
    EXPECT_EQ(animator->currentState(), "Wave");
    EXPECT_EQ(animator->normalizedTime(), 0);
    EXPECT_FALSE(animator->getBool("doorOpen"));
    EXPECT_FALSE(animator->getBool("improvised"));
}

TEST_F(AnimatorTest, BoolsStartFalseAndUnknownNamesAreCreatedOnSet) {
    EXPECT_FALSE(animator->getBool("seated"));
    animator->setBool("seated", true);
    animator->setBool("waving", true);
    EXPECT_TRUE(animator->getBool("seated"));
    EXPECT_TRUE(animator->getBool("waving"));
    EXPECT_TRUE(e().log().lines().empty());

    // Asked twice on purpose: the second call must add no line to the log.
    EXPECT_FALSE(animator->getBool("nothing"));
    EXPECT_FALSE(animator->getBool("nothing"));
    EXPECT_EQ(e().log().lines().size(), 1u) << "one warning per unknown name";
}

// What a parameter is tells a name the animator holds from one it never heard of.
TEST_F(AnimatorTest, ParameterKindsNameWhatTheAnimatorHolds) {
    using PK = Animator::ParameterKind;
    animator->setFloat("speed", 2.5f);
    animator->setInteger("step", 3);
    animator->setTrigger("wave");
    animator->setBool("improvised", true);
    const std::pair<const char*, PK> cases[] = {{"doorOpen", PK::Bool}, {"improvised", PK::Bool}, {"speed", PK::Float},
                                                {"step", PK::Integer},  {"wave", PK::Trigger},    {"nothing", PK::None}};
    for (const auto& [name, kind] : cases) EXPECT_EQ(animator->parameterKind(name), kind) << name;
    animator->resetTrigger("wave");
    EXPECT_EQ(animator->parameterKind("wave"), PK::None) << "a trigger reset is no longer held";
    EXPECT_TRUE(e().log().lines().empty()) << "asking warns about nothing";
}

TEST_F(AnimatorTest, BoundCallsPlayStatesAndSetBools) {
    probe->onPress.invoke();
    EXPECT_TRUE(animator->isPlaying("Wave"));
    EXPECT_TRUE(animator->getBool("doorOpen"));
}

TEST_F(AnimatorTest, AdvancesInScaledTimeAtItsSpeed) {
    animator->speed = 0.5f;
    runFor(1);
    // One second at half speed is half of the 1 s state. With the time scale at zero, the next
    // second must add nothing.
    EXPECT_NEAR(animator->normalizedTime(), 0.5, 1e-3);
    e().time().timeScale = 0;
    runFor(1);
    EXPECT_NEAR(animator->normalizedTime(), 0.5, 1e-3);
}

TEST_F(AnimatorTest, AnEventThatSwitchesStateEndsTheOldStatesEventsForThatFrame) {
    // Both Walk events are due in one long frame; the first one switches to Wave.
    animator->states[0].events[1].calls.calls[0] = probe->onPress.calls[0];
    e().frame(0.5);
    EXPECT_TRUE(animator->isPlaying("Wave"));
    EXPECT_EQ(count("step"), 0);
    // This frame alone passes the "hand" mark at 0.5 s, and Wave does not loop, so it is heard
    // once.
    e().frame(0.6);
    EXPECT_EQ(count("hand"), 1);
}

TEST_F(AnimatorTest, AStateFarShorterThanAFrameStillFinishesTheFrame) {
    // A tenth of a second holds about 1e29 loops of this length, so firing events for each would
    // never end. Returning from runFor is the main check; the number of starts is left open.
    animator->states[0].length = 1e-30f;
    runFor(0.1);
    EXPECT_TRUE(animator->isPlaying("Walk"));
    EXPECT_GE(count("start"), 1);
}

// ---- legacy Animation

class LegacyAnimationTest : public testing_support::EngineTest {};

TEST_F(LegacyAnimationTest, PlaysClipsInScaledTimeAndStopsAtTheEndUnlessLooping) {
    auto& a = object().addComponent<Animation>();
    a.clips = {{"open", 1, false}, {"idle", 0.5f, true}};
    EXPECT_FALSE(a.isPlaying()) << "added with no clips, nothing played automatically";

    EXPECT_TRUE(a.play());
    EXPECT_TRUE(a.isPlayingClip("open"));
    e().time().timeScale = 0;
    // Twice the clip's 1 s length, yet it still plays, because no scaled time has passed.
    runFor(2);
    EXPECT_TRUE(a.isPlaying());
    e().time().timeScale = 1;
    runFor(1.1);
    EXPECT_FALSE(a.isPlaying());

    EXPECT_TRUE(a.playClip("idle"));
    runFor(2);
    EXPECT_TRUE(a.isPlayingClip("idle"));
    // An unknown clip returns false and logs its name, and the clip already looping carries on.
    EXPECT_FALSE(a.playClip("close"));
    EXPECT_TRUE(e().log().contains("close"));
    EXPECT_TRUE(a.isPlayingClip("idle"));
}

}  // namespace
