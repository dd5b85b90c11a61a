/*
 * Checks how coroutine sequences and delayed calls behave on an engine stepped frame by frame. The
 * probe behaviour's coroutines append words to a shared trace, many tagged with the frame count,
 * and the tests compare that trace after advancing a known number of frames. Expected frame
 * numbers follow from 60 frames per second, so a 0.5 s wait begun at frame 0 ends at frame 30. The
 * trace is global and outlives each fixture, so setup has to empty it.
 */
#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_trace;

class Seq : public Behaviour {
public:
    int ticks = 0;
    // Only what is registered here can be reached by its string name: "ping" for delayed calls,
    // "named" for starting a sequence by name. The other coroutines are started by passing the
    // Sequence object itself.
    static void describe(TypeBuilder<Seq>& t) { t.method("ping", &Seq::ping).sequence("named", &Seq::named); }
    void ping() { g_trace.push_back("ping@" + std::to_string(engine::time().frameCount)); }

    // "begin" is pushed before the first wait, which lets tests tell code run during startSequence
    // from code run on a later frame.
    Sequence scaled(double s) {
        g_trace.push_back("begin");
        co_await seconds(s);
        g_trace.push_back("scaled@" + std::to_string(engine::time().frameCount));
    }
    Sequence real(double s) {
        co_await realSeconds(s);
        g_trace.push_back("real@" + std::to_string(engine::time().frameCount));
    }
    Sequence forever() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    Sequence named() {
        co_await nextFrame();
        g_trace.push_back("named");
    }
    Sequence child() {
        co_await seconds(0.5);
        g_trace.push_back("child");
    }
    Sequence parent() {
        co_await child();
        g_trace.push_back("parent");
    }
    Sequence throwing() {
        co_await nextFrame();
        throw std::runtime_error("kaput");
    }
};

// Registers the probe during static initialisation, before any test runs. The name given here is
// the one the fault message in the log shows.
struct Registered {
    Registered() { Registry::global().add<Seq>("SequenceProbe"); }
} registered;

class SequenceTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
        holder = &object("holder");
        seq = &holder->addComponent<Seq>();
    }
    // Both point into the engine's scene, so tests that destroy the holder use neither pointer
    // afterwards.
    GameObject* holder = nullptr;
    Seq* seq = nullptr;
};

using V = std::vector<std::string>;

TEST_F(SequenceTest, StartRunsTheBodyAtOnceUpToTheFirstWait) {
    seq->startSequence(seq->scaled(1.0));
    EXPECT_EQ(g_trace, (V{"begin"}));
}

TEST_F(SequenceTest, ScaledWaitsStandStillAtTimeScaleZeroAndRealWaitsDoNot) {
    e().time().timeScale = 0;
    seq->startSequence(seq->scaled(0.5));
    seq->startSequence(seq->real(0.5));
    runFor(2.0);
    EXPECT_EQ(g_trace, (V{"begin", "real@30"}));
    // 120 frames have passed with scaled time frozen, so the whole 0.5 s is still owed: 120 + 30
    // gives frame 150.
    e().time().timeScale = 1;
    runFor(0.5);
    EXPECT_EQ(g_trace, (V{"begin", "real@30", "scaled@150"}));
}

TEST_F(SequenceTest, AWaitResumesOnTheFrameThatReachesItsDeadline) {
    // 3.5 s at 60 frames per second: the 210th frame, not one late from rounding.
    seq->startSequence(seq->scaled(3.5));
    runFor(3.5);
    EXPECT_EQ(g_trace, (V{"begin", "scaled@210"}));
}

TEST_F(SequenceTest, AWaitOfZeroResumesNextFrame) {
    seq->startSequence(seq->scaled(0));
    EXPECT_EQ(g_trace, (V{"begin"}));
    frames(1);
    EXPECT_EQ(g_trace, (V{"begin", "scaled@1"}));
}

TEST_F(SequenceTest, EndsWhenItsObjectIsDeactivatedOrDestroyedButNotWhenDisabled) {
    seq->startSequence(seq->forever());
    frames(3);
    // One tick comes from the start itself and one from each of the three frames.
    EXPECT_EQ(seq->ticks, 4);
    seq->setEnabled(false);
    frames(2);
    EXPECT_EQ(seq->ticks, 6);  // disabling leaves it running

    holder->setActive(false);
    EXPECT_EQ(seq->runningSequences(), 0u);
    holder->setActive(true);
    frames(2);
    EXPECT_EQ(seq->ticks, 6);  // reactivating doesn't bring it back

    seq->startSequence(seq->forever());
    e().destroy(*holder);
    frames(3);
    // Asked of the scheduler, because the behaviour that owned the sequence has been destroyed.
    EXPECT_EQ(e().scheduler().liveSequences(), 0u);
}

TEST_F(SequenceTest, DeactivatingAParentEndsTheSequencesBelowIt) {
    auto& parent = object("parent");
    holder->transform().setParent(&parent.transform());
    seq->startSequence(seq->forever());
    // The holder's own active flag is left alone; losing an active ancestor is enough to end its
    // sequences.
    parent.setActive(false);
    EXPECT_EQ(seq->runningSequences(), 0u);
}

TEST_F(SequenceTest, CannotStartOnAnInactiveObject) {
    holder->setActive(false);
    EXPECT_FALSE(seq->startSequence(seq->forever()));
    EXPECT_TRUE(e().log().contains("is inactive"));
}

TEST_F(SequenceTest, AwaitedSequencesRunToTheirEndInsideTheCaller) {
    seq->startSequence(seq->parent());
    runFor(0.4);
    EXPECT_TRUE(g_trace.empty());
    // 0.4 s is 24 frames, short of the child's 30; these 12 more pass it, and the parent continues
    // once the child has finished.
    runFor(0.2);
    EXPECT_EQ(g_trace, (V{"child", "parent"}));
    EXPECT_EQ(e().scheduler().liveSequences(), 0u);
}

TEST_F(SequenceTest, StopAllEndsThemAndByNameStartsRegisteredOnes) {
    seq->startSequence(seq->forever());
    EXPECT_TRUE(seq->startSequence("named"));
    EXPECT_FALSE(seq->startSequence("missing"));
    EXPECT_TRUE(e().log().contains("no sequence \"missing\""));
    frames(1);
    EXPECT_EQ(g_trace, (V{"named"}));
    seq->stopAllSequences();
    int before = seq->ticks;
    frames(2);
    EXPECT_EQ(seq->ticks, before);
}

TEST_F(SequenceTest, AnExceptionEndsThatSequenceAndIsLoggedLikeAHookFault) {
    seq->startSequence(seq->throwing(), "throwing");
    seq->startSequence(seq->forever());
    frames(3);
    EXPECT_TRUE(e().log().contains("fault in sequence \"throwing\" of SequenceProbe on /holder: kaput"));
    EXPECT_EQ(seq->runningSequences(), 1u);
}

TEST_F(SequenceTest, ManySleepersResumeInDeadlineOrder) {
    for (int i = 10; i > 0; --i) seq->startSequence(seq->scaled(i * 0.1));
    // Drops the ten "begin" entries so that only the wake-ups are counted. The longest wait was
    // started first, so the order seen must come from deadlines: 0.1 s wakes at frame 6 and 1.0 s
    // at frame 60.
    g_trace.clear();
    runFor(1.1);
    ASSERT_EQ(g_trace.size(), 10u);
    EXPECT_EQ(g_trace.front(), "scaled@6");
    EXPECT_EQ(g_trace.back(), "scaled@60");
}

TEST_F(SequenceTest, DelayedCallsSurviveDeactivationAndCancelInvokeDropsThem) {
    seq->invoke("ping", 0.5);
    holder->setActive(false);
    runFor(0.6);
    EXPECT_EQ(g_trace, (V{"ping@30"}));

    seq->invoke("ping", 0.5);
    seq->invoke("ping", 1.0);
    EXPECT_TRUE(seq->isInvoking("ping"));
    seq->cancelInvoke();
    // Runs past both deadlines, so a call that had survived the cancel would add a second entry.
    runFor(2);
    EXPECT_EQ(g_trace.size(), 1u);
    EXPECT_FALSE(seq->isInvoking("ping"));
}

TEST_F(SequenceTest, DelayedCallsStandStillWhilePausedAndDieWithTheirBehaviour) {
    e().time().timeScale = 0;
    seq->invoke("ping", 0.1);
    runFor(1);
    EXPECT_TRUE(g_trace.empty());
    e().destroy(*holder);
    e().time().timeScale = 1;
    runFor(1);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(SequenceTest, UnknownDelayedCallIsAnError) {
    seq->invoke("nope", 0.1);
    EXPECT_TRUE(e().log().contains("delayed call \"nope\""));
}

}  // namespace
