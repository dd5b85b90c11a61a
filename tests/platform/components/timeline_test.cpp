/*
 * Loads a small scene from JSON text, runs the engine's clock by known amounts and compares the
 * director's time, its state and the strings a probe script was called with. The scene's signals
 * and its stop report reach the probe by target and method name, so the probe's list records what
 * fired and in which order. The component types must be registered before a scene is loaded, and
 * load() has to run before a test touches the two pointers.
 */
#include "platform/components/timeline.h"

#include <string>
#include <vector>

#include "platform/components/components_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class DirectorProbe : public Behaviour {
public:
    std::vector<std::string> heard;
    static void describe(TypeBuilder<DirectorProbe>& t) { t.method("hear", &DirectorProbe::hear); }
    void hear(const std::string& what) { heard.push_back(what); }
};

// The constructor runs during static initialization, so the types are in the registry before the
// first test loads a scene that names them.
struct Registered {
    Registered() {
        registerComponentTypes(Registry::global());
        Registry::global().add<DirectorProbe>("DirectorProbe");
    }
} registered;

using Heard = std::vector<std::string>;

// A 3 s intro with signals at 2, 0.5 and 1 (declared out of order) and a stop report.
class TimelineTest : public testing_support::EngineTest {
protected:
    // The extra text is spliced in right behind the duration, so it is either empty or starts with
    // its own comma. The pointers are looked up anew on each call, which lets a test restart and
    // load again.
    void load(const std::string& extra = "") {
        auto problems = loadText(R"({"format":1,"name":"t","objects":[
            {"id":"p","name":"Probe","components":[{"type":"DirectorProbe"}]},
            {"id":"d","name":"Intro","components":[{"type":"PlayableDirector","duration":3)" +
                                 extra + R"(,
                "signals":[{"time":2,"calls":[{"target":"#p:DirectorProbe","method":"hear","arg":"two"}]},
                           {"time":0.5,"calls":[{"target":"#p:DirectorProbe","method":"hear","arg":"half"}]},
                           {"time":1,"calls":[{"target":"#p:DirectorProbe","method":"hear","arg":"one"}]}],
                "onStopped":[{"target":"#p:DirectorProbe","method":"hear","arg":"stopped"}]}]}]})");
        ASSERT_TRUE(problems.empty()) << problems.front();
        probe = e().findByPath("/Probe")->getComponent<DirectorProbe>();
        director = e().findByPath("/Intro")->getComponent<PlayableDirector>();
    }
    DirectorProbe* probe = nullptr;
    PlayableDirector* director = nullptr;
};

TEST_F(TimelineTest, PlaysOnAwakeAndFiresEachSignalOnceInTimeOrder) {
    load();
    EXPECT_EQ(director->state(), PlayState::Playing);
    runFor(0.75);
    EXPECT_EQ(probe->heard, (Heard{"half"}));
    runFor(5);
    EXPECT_EQ(probe->heard, (Heard{"half", "one", "two"}));
}

TEST_F(TimelineTest, JumpingDoesNotFireTheSignalsJumpedOver) {
    load();
    runFor(0.25);
    // From 0.25 straight to 1.5 passes 0.5 and 1 without playing them; the second that follows
    // runs to 2.5 and meets the signal at 2.
    director->setTime(1.5);
    runFor(1);
    EXPECT_EQ(probe->heard, (Heard{"two"}));
    EXPECT_NEAR(director->time(), 2.5, 1e-3);
}

TEST_F(TimelineTest, HalfSpeedHalvesProgress) {
    load();
    director->setSpeed(0.5f);
    EXPECT_DOUBLE_EQ(director->rootSpeed(), 0.5);
    runFor(1.6);
    EXPECT_NEAR(director->time(), 0.8, 1e-3);
    EXPECT_EQ(probe->heard, (Heard{"half"}));
}

TEST_F(TimelineTest, AtTheEndHoldWaitsThereAndNoneStopsAndReportsIt) {
    struct Case {
        const char* mode;
        double time;
        PlayState state;
        Heard heard;
    };
    const Case cases[] = {
        {"Hold", 3, PlayState::Playing, {"half", "one", "two"}},
        {"None", 0, PlayState::Stopped, {"half", "one", "two", "stopped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        restart();
        load(std::string(R"(,"extrapolation":")") + c.mode + "\"");
        runFor(4);
        EXPECT_NEAR(director->time(), c.time, 1e-6);
        EXPECT_EQ(director->state(), c.state);
        runFor(2);
        EXPECT_EQ(probe->heard, c.heard) << "nothing fires again";
    }
}

TEST_F(TimelineTest, LoopGoesRoundAndFiresTheSignalsAgainEachPass) {
    load(R"(,"extrapolation":"Loop")");
    // 3.75 s is one full pass of 3 s and 0.75 s of the next, so the second pass has reached 0.5
    // but not 1.
    runFor(3.75);
    EXPECT_NEAR(director->time(), 0.75, 1e-3);
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_EQ(probe->heard, (Heard{"half", "one", "two", "half"}));
}

TEST_F(TimelineTest, OnlyUnscaledTimeMovesAPausedGame) {
    struct Case {
        const char* mode;
        double time;
    };
    const Case cases[] = {{"GameTime", 0}, {"UnscaledGameTime", 1}, {"Manual", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        restart();
        load(std::string(R"(,"timeUpdateMode":")") + c.mode + "\"");
        e().time().timeScale = 0;
        runFor(1);
        EXPECT_NEAR(director->time(), c.time, 1e-3);
    }
}

TEST_F(TimelineTest, PauseHoldsAndStopGoesBackToTheStartOnce) {
    load(R"(,"playOnAwake":false)");
    EXPECT_EQ(director->state(), PlayState::Stopped);
    director->play();
    runFor(0.6);
    director->pause();
    runFor(1);
    EXPECT_NEAR(director->time(), 0.6, 1e-3);
    // Playing after a pause goes on from 0.6 to 1.2 and meets 1; starting over would give a second
    // "half".
    director->play();
    runFor(0.6);
    EXPECT_EQ(probe->heard, (Heard{"half", "one"}));

    director->stop();
    director->stop();
    EXPECT_EQ(director->time(), 0);
    EXPECT_EQ(director->state(), PlayState::Stopped);
    EXPECT_EQ(probe->heard, (Heard{"half", "one", "stopped"}));
}

TEST_F(TimelineTest, ASignalThatStopsTheDirectorEndsThatFramesSignals) {
    load();
    EventCall stop;
    stop.target = Ref<Object>(director);
    stop.method = director->typeInfo()->findMethod("stop");
    // The list is still in declared order, so index 1 is the signal at 0.5; sorted by time it
    // would be "one".
    director->signals[1].calls.calls.push_back(stop);  // after "half" at 0.5
    // One long frame covers all three signals, so the stop has to cut off "one" and "two" within
    // that same frame.
    e().frame(2.5);
    EXPECT_EQ(probe->heard, (Heard{"half", "stopped"}));
    EXPECT_EQ(director->state(), PlayState::Stopped);
}

}  // namespace
