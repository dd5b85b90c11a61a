/*
 * Checks the two jobs of OnEnableSceneGame: firing its event list each time its object is shown,
 * and bringing in scenery from resource files. RigidProbs loads by itself after eight seconds of
 * scaled time, preobs only when onprobs() is called. The fixture writes both files before a test
 * runs, so loading them really reads from disk.
 */
#include "world/on_enable_scene_game.h"

#include <fstream>

#include "script_scene.h"

using namespace world_testing;

namespace {

// Records that a scene event reached it.
class EventCounter : public engine::Behaviour {
public:
    int calls = 0;
    void hit() { ++calls; }
    // The event finds hit by name, so without this entry findMethod() would have nothing to
    // return.
    static void describe(engine::TypeBuilder<EventCounter>& t) { t.method("hit", &EventCounter::hit); }
};

class OnEnableSceneGameTest : public ScriptScene {
protected:
    void SetUp() override {
        engine::Registry::global().add<EventCounter>("WorldTestEventCounter");
        ScriptScene::SetUp();
        std::filesystem::create_directories(dir / "resources");
        // Each file holds a single root named after it, RigidProbsRoot or preobsRoot, so a path
        // lookup tells which of the two was loaded.
        for (const char* name : {"RigidProbs", "preobs"})
            std::ofstream(dir / "resources" / (std::string(name) + ".json"))
                << R"({"format":1,"name":")" << name << R"(","objects":[{"id":"p","name":")" << name << R"(Root"}]})";
    }
    bool exists(const std::string& path) { return e().findByPath(path) != nullptr; }
};

TEST_F(OnEnableSceneGameTest, EveryShowingFiresItsEventList) {
    auto& counter = object("Counter").addComponent<EventCounter>();
    // The object starts inactive so that the event list is complete before the first showing. Two
    // showings then give two calls, and the hiding between them gives none.
    engine::GameObject& g = inactive("Loader");
    auto& loader = g.addComponent<busline::OnEnableSceneGame>();
    engine::EventCall call;
    call.target = engine::Ref<engine::Object>(&counter);
    call.method = engine::Registry::global().find<EventCounter>()->findMethod("hit");
    loader.OnEnableGame.calls.push_back(call);
    g.setActive(true);
    g.setActive(false);
    g.setActive(true);
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(OnEnableSceneGameTest, TheSceneryArrivesEightSecondsAfterTheSceneStarts) {
    object("Loader").addComponent<busline::OnEnableSceneGame>();
    runFor(7.9);
    EXPECT_FALSE(exists("/RigidProbsRoot"));
    e().time().timeScale = 0;
    runFor(5);  // scaled time: nothing while paused
    EXPECT_FALSE(exists("/RigidProbsRoot"));
    e().time().timeScale = 1;
    // The pause added nothing, so this makes 7.9 + 0.2 = 8.1 scaled seconds, just past the eight.
    runFor(0.2);
    EXPECT_TRUE(exists("/RigidProbsRoot"));
    EXPECT_FALSE(exists("/preobsRoot"));
}

TEST_F(OnEnableSceneGameTest, TheOtherSceneryComesOnRequestAndAMissingOneIsOneError) {
    auto& loader = object("Loader").addComponent<busline::OnEnableSceneGame>();
    loader.onprobs();
    EXPECT_TRUE(exists("/preobsRoot"));
    // The file goes before the eight seconds are up, so the timed load is the one that fails. The
    // preobs request has already succeeded and adds no error.
    std::filesystem::remove(dir / "resources" / "RigidProbs.json");
    runFor(8.2);
    EXPECT_EQ(errorCount(), 1);
    EXPECT_EQ(linesWith("RigidProbs"), 1);
}

}  // namespace
