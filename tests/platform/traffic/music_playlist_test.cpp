/*
 * Runs a MusicPlaylist on a radio object next to an AudioSource, with clips declared in a
 * temporary content directory. A list is set by hand or loaded from the engine's assets by name
 * prefix; play() then starts a clip, and the frames run afterwards carry the list on. The tests
 * compare clip names with the entries of the AudioLog, which gets one entry for each start.
 */
#include "platform/traffic/music_playlist.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/components/audio.h"
#include "platform/components/components_register.h"
#include "platform/traffic/traffic_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Registers the component types while the program's statics are initialised, before the tests here
// run.
struct Registered {
    Registered() {
        registerComponentTypes(Registry::global());
        registerTrafficTypes(Registry::global());
    }
} registered;

// Content with a few clips declared in two asset files, some of them music.
class MusicPlaylistTest : public testing_support::EngineTest {
protected:
    // Replaces the base set-up: the asset files must exist before restart() hands their directory
    // to the engine.
    void SetUp() override {
        char pattern[] = "/tmp/busline-playlist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        content = pattern;
        std::filesystem::create_directories(content / "assets");
        // Neither the order of the files nor the order inside them gives Music1, Music2, MusicBox,
        // so a list in that order has been sorted by name.
        std::ofstream(content / "assets" / "b_music.json") << R"({ "format": 1, "audioClips": [
            { "name": "Music2", "length": 1.0, "sound": "music" },
            { "name": "Music1", "length": 0.5, "sound": "music" } ] })";
        std::ofstream(content / "assets" / "a_fx.json") << R"({ "format": 1, "audioClips": [
            { "name": "Horn", "length": 1.0, "sound": "horn" },
            { "name": "MusicBox", "length": 2.0, "sound": "music" },
            { "name": "BackgroundMusic", "length": 1.0, "sound": "music" } ] })";
        auto config = quietConfig();
        config.contentDir = content;
        restart(config);
        installComponentSystems(e());
        GameObject& radio = object("radio");
        radio.addComponent<AudioSource>();
        playlist = &radio.addComponent<MusicPlaylist>();
        playlist->resourcePrefix = "Music";  // as the game's scenes name their radio's clips
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(content);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : playlist->clips) out.push_back(c ? c->name : "(none)");
        return out;
    }
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& entry : e().system<AudioLog>()->entries()) out.push_back(entry.clip);
        return out;
    }
    // Hides the base e() with a const one, which the const helpers played() and clip() need.
    Engine& e() const { return *engine; }
    AudioSource& source() const { return *playlist->getComponent<AudioSource>(); }
    std::shared_ptr<AudioClip> clip(const std::string& name) const { return e().assets().find<AudioClip>(name); }

    std::filesystem::path content;
    MusicPlaylist* playlist = nullptr;
};

TEST_F(MusicPlaylistTest, LoadingFromResourcesFillsAnEmptyListWithTheMusicClipsInNameOrder) {
    playlist->clips = {clip("Horn")};
    playlist->clearPlaylist();
    EXPECT_TRUE(playlist->clips.empty());
    // The setter itself fills the empty list, without waiting for play().
    playlist->setLoadFromResources(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Music1", "Music2", "MusicBox"}));
    playlist->setLoadFromResources(true);
    EXPECT_EQ(playlist->clips.size(), 3u) << "a list that has clips is left alone";
}

// The prefix is the scene's; with none every audio clip is music.
TEST_F(MusicPlaylistTest, TheScenesPrefixPicksTheClipsLoadedFromResources) {
    struct Case {
        const char* prefix;
        std::vector<std::string> loaded;
    };
    // The name alone decides, from its start: "Background" finds BackgroundMusic, which "Music"
    // doesn't, and the empty prefix takes even Horn, whose sound isn't music.
    const Case cases[] = {{"MusicB", {"MusicBox"}},
                          {"Background", {"BackgroundMusic"}},
                          {"Radio", {}},
                          {"", {"BackgroundMusic", "Horn", "Music1", "Music2", "MusicBox"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("prefix '") + c.prefix + "'");
        // Needed in each round, because a list that still has clips isn't loaded again.
        playlist->clearPlaylist();
        playlist->resourcePrefix = c.prefix;
        playlist->setLoadFromResources(true);
        EXPECT_EQ(names(), c.loaded);
    }
}

TEST_F(MusicPlaylistTest, NotLoadingFromResourcesKeepsTheSceneClips) {
    // Horn doesn't match the prefix and is played all the same: the prefix matters only when
    // loading.
    playlist->clips = {clip("Horn")};
    playlist->setLoadFromResources(false);
    playlist->play();
    EXPECT_EQ(names(), (std::vector<std::string>{"Horn"}));
    EXPECT_EQ(source().clip, clip("Horn"));
}

TEST_F(MusicPlaylistTest, PlaysClipAfterClipAndWrapsUntilStopped) {
    playlist->clips = {clip("Music1"), nullptr, clip("Music2")};
    playlist->play();
    EXPECT_TRUE(playlist->isPlaying());
    runFor(0.6);   // Music1 is 0.5 s long
    runFor(1.05);  // Music2 is 1 s, then round to Music1 again, skipping the empty slot
    // After 1.65 s in all, Music1 has ended at about 0.5 and Music2 at about 1.5; the second
    // Music1 would last until about 2.0, so there are exactly three starts.
    EXPECT_EQ(played(), (std::vector<std::string>{"Music1", "Music2", "Music1"}));
    EXPECT_EQ(playlist->currentClip, 0);

    playlist->stop();
    EXPECT_FALSE(playlist->isPlaying());
    EXPECT_FALSE(source().isPlaying());
    // Longer than the rest of Music1, so a list that still moved on would log a fourth start.
    runFor(2);
    EXPECT_EQ(played().size(), 3u);
}

TEST_F(MusicPlaylistTest, PlayLoadsAnEmptyListFromResourcesWhenAsked) {
    // Sets the field and not the setter, which would load at once; here play() has to do the
    // loading.
    playlist->loadFromResources = true;
    playlist->play();
    ASSERT_EQ(playlist->clips.size(), 3u);
    EXPECT_EQ(played(), (std::vector<std::string>{"Music1"}));
}

TEST_F(MusicPlaylistTest, NothingToPlayWarnsOnceAndStaysQuiet) {
    playlist->play();
    playlist->play();
    EXPECT_FALSE(playlist->isPlaying());
    int warnings = 0;
    for (const auto& line : e().log().lines()) warnings += line.text.find("no clips to play") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(played().empty());
}

TEST_F(MusicPlaylistTest, ASwitchedOffRadioResumesItsClipWhenSwitchedBackOn) {
    playlist->clips = {clip("Music2"), clip("Music1")};
    playlist->play();
    runFor(0.2);
    playlist->gameObject().setActive(false);
    // Both clips together last 1.5 s, so a list that kept running would have logged more starts by
    // now.
    runFor(3);
    EXPECT_EQ(played().size(), 1u) << "an inactive radio doesn't run through its list";
    playlist->gameObject().setActive(true);
    runFor(0.1);
    // Switching back on starts the interrupted clip again, which logs Music2 a second time instead
    // of moving on to Music1.
    EXPECT_EQ(played(), (std::vector<std::string>{"Music2", "Music2"}));
    EXPECT_TRUE(source().isPlaying());
}

}  // namespace
