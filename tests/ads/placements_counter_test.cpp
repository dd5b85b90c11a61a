/*
 * Tests a counter that adds up watched videos in the saved store, updates two labels, plays a
 * sound and fires a reward once the total is reached. The fixture gives each test its own data
 * folder, because one test reads the count back from disk. openCounter loads the scene from text,
 * so a value that should exist at start-up goes into the store before that call.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/components/audio.h"
#include "platform/components/components_register.h"
#include "platform/ui/ui_register.h"

#include "ads/placements_register.h"
#include "ads/rewarded_counter.h"
#include "support/engine_fixture.h"

namespace {

using busline::RewardedCounter;

// A counter of three videos under "WatchedForBus", with a store backed by a file.
class Counter : public testing_support::EngineTest {
protected:
    // Does not call the base SetUp; restart(c) starts the engine with a configuration that points
    // at the test's own folder.
    void SetUp() override {
        auto& r = engine::Registry::global();
        engine::registerComponentTypes(r);
        engine::registerUiTypes(r);
        busline::registerPlacementTypes(r);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep parallel runs apart, and clearing the folder first removes
        // leftovers from an earlier process that had the same id.
        dir = std::filesystem::temp_directory_path() / ("busline-counter-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        engine::EngineConfig c = quietConfig();
        c.dataDir = dir;
        restart(c);
        engine::installComponentSystems(e());
        // The scene refers to its sounds by these names, so the clips are added before it loads.
        for (const char* name : {"coin", "fanfare"}) {
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = name;
            e().assets().add(clip);
        }
    }
    void TearDown() override {
        // The engine closes first, so whatever it may still write on the way out is deleted with
        // the folder.
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    void openCounter(bool withSource = true) {
        // The fragment brings its own trailing comma, so leaving it out still gives a valid
        // component list.
        const std::string source = withSource ? R"({"type":"AudioSource"},)" : "";
        auto problems = loadText(R"({"format":1,"name":"t","objects":[
            {"id":"watched","name":"watched","components":[{"type":"Text"}]},
            {"id":"total","name":"total","components":[{"type":"Text"}]},
            {"id":"reward","name":"reward"},
            {"id":"counter","name":"counter","components":[)" +
                                 source + R"({"type":"RewardedCounter",
                "_SavedStoreKey":"WatchedForBus","_WatchedCountText":"#watched:Text","_TotalCountText":"#total:Text",
                "_TotalCount":3,"_RewardSound":"fanfare","_CounterSound":"coin",
                "_OnRewarded":[{"target":"#reward","method":"SetActive","arg":false}]}]}]})");
        ASSERT_TRUE(problems.empty()) << problems.front();
        frames(1);
    }
    RewardedCounter& counter() { return *e().findByPath("/counter")->getComponent<RewardedCounter>(); }
    std::string label(const char* path) { return e().findByPath(path)->getComponent<engine::Text>()->text; }
    // What the file on disk holds now, read as a new start of the game would.
    int onDisk(const char* key) {
        engine::Log log;
        log.setEcho(false);
        // Opens a second store on the same folder, so a value held only in the engine's memory
        // would not be found.
        engine::SavedStore reader(log, dir);
        const int v = reader.getInt(key);
        reader.abandon();
        return v;
    }
    std::string lastSound() {
        const auto& entries = e().system<engine::AudioLog>()->entries();
        // With no sound played the result is empty, which avoids calling back() on an empty list.
        return entries.empty() ? "" : entries.back().clip;
    }

    std::filesystem::path dir;
};

TEST_F(Counter, TheThirdVideoFiresTheRewardAndAFourthFiresItAgain) {
    openCounter();
    EXPECT_EQ(label("/watched"), "0");
    EXPECT_EQ(label("/total"), "3");
    // Videos 1 and 2 play "coin" and leave the reward alone; video 3 meets the total of 3, plays
    // "fanfare" and switches the reward object off.
    counter().Rewarded();
    counter().Rewarded();
    EXPECT_EQ(lastSound(), "coin");
    EXPECT_TRUE(e().findByPath("/reward")->activeSelf());
    counter().Rewarded();
    EXPECT_EQ(lastSound(), "fanfare");
    EXPECT_FALSE(e().findByPath("/reward")->activeSelf());

    // Switched on again so a second firing can be seen. The count of 4 is past the total, so the
    // reward depends on reaching or passing 3, not on equalling it.
    e().findByPath("/reward")->setActive(true);
    counter().Rewarded();
    EXPECT_EQ(label("/watched"), "4");
    EXPECT_EQ(lastSound(), "fanfare");
    EXPECT_FALSE(e().findByPath("/reward")->activeSelf());
}

TEST_F(Counter, EachVideoIsOnDiskBeforeTheFrameEnds) {
    openCounter();
    counter().Rewarded();
    // No frame runs between the call and this read, so Rewarded() itself must write the file.
    EXPECT_EQ(onDisk("WatchedForBus"), 1);
}

TEST_F(Counter, AReachedCounterStaysHiddenWhenShownAgain) {
    // Stored before the scene loads, because the counter reads it at start-up. At 3 of 3 it hides
    // itself but still fills in its label.
    e().store().setInt("WatchedForBus", 3);
    openCounter();
    EXPECT_FALSE(e().findByPath("/counter")->activeSelf());
    EXPECT_EQ(label("/watched"), "3");
}

TEST_F(Counter, WithoutAnAudioSourceTheCountGoesOnAndTheRewardStillFires) {
    openCounter(false);
    counter().Rewarded();
    // Only one error has been logged by now, and the missing source does not stop the counting:
    // the store reaches 3 below and the reward fires.
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_TRUE(e().log().contains("AudioSource  is Empty"));
    counter().Rewarded();
    counter().Rewarded();
    EXPECT_EQ(e().store().getInt("WatchedForBus"), 3);
    EXPECT_FALSE(e().findByPath("/reward")->activeSelf());
}

}  // namespace
