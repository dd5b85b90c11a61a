/*
 * Checks how the loading screen takes the game from one scene to another: the wait before the load
 * starts, the cover, indicator and percentage label on the way, and the moment the new scene is
 * let in. The fixture opens scene 4, runs a frame and takes the screen from its static instance.
 * The screen goes away with its scene, so looking past the switch takes a kept label, a held
 * operation or a fresh instance.
 */
#include "state/loading.h"

#include <memory>
#include <string>

#include "state_fixture.h"

namespace {

using busline::loading;

// The name lets a test tell one registered screen from another.
std::string loadingScene(const std::string& name = "Screen") {
    return R"({"id":"cover","name":"Cover","active":false},
              {"id":"ind","name":"Indicator","active":false},
              {"id":"label","name":"Label","components":[{"type":"Text","text":"Loading..."}]},
              {"id":"screen","name":")" +
           name + R"(","components":[{"type":"loading","load":"#cover","loadi":"#ind","Loadingtext":"#label:Text"}]})";
}

class LoadingScreen : public state_tests::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        setScene(4, loadingScene());
        load(4);
        frames(1);
        ASSERT_TRUE(loading::instance);
        screen = loading::instance;
        // The label outlives the switch so the test can read what it said last.
        e().dontDestroyOnLoad(find("/Label"));
    }
    engine::Text& label() { return component<engine::Text>("/Label"); }

    engine::Ref<loading> screen;
};

TEST_F(LoadingScreen, TheRestartVariantLoadsNothingForFiveSecondsAndShowsOneHundredOnlyWhenLetThrough) {
    e().time().timeScale = 0;  // restart from a paused level
    screen->load_screenrestart(2);
    EXPECT_EQ(e().time().timeScale, 1.0);
    EXPECT_TRUE(find("/Cover").activeSelf());
    EXPECT_FALSE(find("/Indicator").activeSelf());
    runFor(2.05);
    EXPECT_TRUE(find("/Indicator").activeSelf());
    // 2.05 + 2.9 = 4.95 s, just short of the five-second wait, so no operation may exist yet.
    runFor(2.9);
    EXPECT_EQ(screen->asyn, nullptr);
    EXPECT_EQ(scene(), 4);

    // Held here because the screen is gone after the switch; the loop tests the screen reference
    // before reading it for the same reason.
    std::shared_ptr<engine::AsyncLoad> op;
    // The frame cap ends the loop even if the scene stays the same, and the checks after it then
    // fail.
    for (int i = 0; i < 120 && scene() == 4; ++i) {
        frames(1);
        if (!op && screen)
            op = screen->asyn;
        if (op && label().text != "100%") {
            EXPECT_FALSE(op->allowSceneActivation);
        }
        if (op && label().text == "100%") {
            EXPECT_TRUE(op->allowSceneActivation);
        }
    }
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(scene(), 2);
    EXPECT_EQ(label().text, "100%");
    EXPECT_NEAR(e().time().time, 5.1, 0.1);
}

TEST_F(LoadingScreen, TheOtherVariantsWaitTwoSeconds) {
    for (const char* variant : {"load_screen", "load_screenhome", "load_screennext"}) {
        SCOPED_TRACE(variant);
        setScene(4, loadingScene());
        load(4);
        frames(1);
        engine::Ref<loading> current = loading::instance;
        ASSERT_TRUE(current);
        const double started = e().time().time;
        // Finding the method by name lets one loop cover the three variants and also tests that
        // they are bound.
        auto* method = current->typeInfo()->findMethod(variant);
        ASSERT_NE(method, nullptr);
        method->call(*current, engine::Arg(3));
        runFor(1.95);
        EXPECT_EQ(current->asyn, nullptr);
        // 1.95 + 0.2 = 2.15 s, so the two checks bracket the two-second wait.
        runFor(0.2);
        EXPECT_EQ(scene(), 3);
        EXPECT_NEAR(e().time().time - started, 2.1, 0.1);
    }
}

TEST_F(LoadingScreen, TheRegisteredScreenIsReplacedOnceTheOldOneIsGone) {
    setScene(3, loadingScene("Other"));
    load(3);
    frames(1);
    EXPECT_FALSE(screen);
    ASSERT_TRUE(loading::instance);
    EXPECT_EQ(loading::instance->gameObject().name, "Other");
}

TEST_F(LoadingScreen, AMissingCoverIsReportedAndTheSceneStillLoads) {
    setScene(6, R"({"id":"screen","name":"Bare","components":[{"type":"loading"}]})");
    load(6);
    frames(1);
    ASSERT_TRUE(loading::instance);
    loading::instance->load_screen(2);
    runFor(2.3);
    EXPECT_EQ(scene(), 2);
    EXPECT_TRUE(e().log().contains("\"load\" is not set"));
    EXPECT_TRUE(e().log().contains("\"Loadingtext\" is not set"));
}

}  // namespace
