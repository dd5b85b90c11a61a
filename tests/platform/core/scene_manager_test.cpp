#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/core/file_read.h"

#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

class Keeper : public Behaviour {
public:
    static inline Ref<Keeper> instance;
    static void describe(TypeBuilder<Keeper>& t) { t.staticField("instance", &Keeper::instance); }
    void awake() override {
        // The first one survives every load; later copies remove themselves.
        if (instance) {
            engine::destroy(gameObject());
            return;
        }
        instance = this;
        Engine::current().dontDestroyOnLoad(gameObject());
    }
};

struct Registered {
    Registered() { Registry::global().add<Keeper>("SceneKeeper"); }
} registered;

// The build list these tests give their engines: build index -> file in scenes/.
const std::vector<std::string> kBuildList = {"boot.json",  "menu.json",    "driving.json", "parking.json",
                                             "night.json", "handoff.json", "beach.json"};

class SceneManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("busline-scenes-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        for (int i = 0; i < 7; ++i) {
            std::string objects = R"([{"id":"marker","name":"Scene)" + std::to_string(i) + R"("})";
            for (int k = 0; k < 20; ++k) objects += R"(,{"id":"o)" + std::to_string(k) + R"("})";
            if (i == 0)
                objects += R"(,{"id":"keeper","name":"Keeper","components":[{"type":"SceneKeeper"}]})";
            objects += "]";
            std::ofstream(dir / "scenes" / kBuildList[static_cast<std::size_t>(i)])
                << R"({"format":1,"name":"s)" << i << R"(","objects":)" << objects << "}";
        }
        std::filesystem::create_directories(dir / "resources");
        std::ofstream(dir / "resources" / "Probs.json")
            << R"({"format":1,"objects":[{"id":"r","name":"Probs"},{"id":"c","name":"Inner","parent":"r"}]})";
        EngineConfig c = quietConfig();
        c.contentDir = dir;
        c.buildList = kBuildList;
        restart(c);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    bool has(const std::string& path) { return e().findByPath(path) != nullptr; }

    std::filesystem::path dir;
};

TEST_F(SceneManagerTest, ImmediateLoadReplacesTheSceneAtTheEndOfTheFrameButKeepsSurvivors) {
    ASSERT_TRUE(e().scenes().loadNow(0));
    EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
    Ref<GameObject> marker(e().findByPath("/Scene0"));
    e().scenes().loadScene(1);
    EXPECT_EQ(e().scenes().activeSceneIndex(), 0);  // nothing happens until the frame ends
    frames(1);
    EXPECT_EQ(e().scenes().activeSceneIndex(), 1);
    EXPECT_FALSE(marker);
    EXPECT_TRUE(has("/Scene1"));
    EXPECT_TRUE(has("/Keeper"));

    // Coming back to the boot scene brings a second keeper, which removes itself.
    e().scenes().loadScene(0);
    frames(2);
    EXPECT_EQ(e().findAllWithTag("Untagged").size(), 21u + 1u);
    int keepers = 0;
    e().forEachObject([&](GameObject& g) {
        keepers += g.name == "Keeper";
        return true;
    });
    EXPECT_EQ(keepers, 1);
}

// The build list is the engine's own, given when it is made: indices name its files, an
// index past its end is no scene, and another engine with another list sees only its own.
TEST_F(SceneManagerTest, BuildIndicesNameTheFilesOfTheEnginesOwnList) {
    struct Case {
        std::vector<std::string> list;
        int index;
        const char* marker;  // the root the scene brings in; null when there is no such scene
    };
    const Case cases[] = {
        {kBuildList, 3, "/Scene3"},
        {{"night.json", "boot.json"}, 0, "/Scene4"},
        {{"night.json", "boot.json"}, 1, "/Scene0"},
        {{"night.json", "boot.json"}, 2, nullptr},
        {{}, 0, nullptr},
        {kBuildList, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " of " + std::to_string(c.list.size()));
        EngineConfig config = quietConfig();
        config.contentDir = dir;
        config.buildList = c.list;
        restart(config);
        EXPECT_EQ(e().scenes().sceneCount(), static_cast<int>(c.list.size()));
        EXPECT_EQ(e().scenes().loadNow(c.index), c.marker != nullptr);
        if (c.marker) {
            EXPECT_TRUE(has(c.marker));
            EXPECT_EQ(e().scenes().activeSceneIndex(), c.index);
            EXPECT_EQ(e().scenes().scenePath(c.index), dir / "scenes" / c.list[static_cast<std::size_t>(c.index)]);
        } else {
            EXPECT_TRUE(e().scenes().scenePath(c.index).empty());
            EXPECT_TRUE(e().log().contains("there is no scene with build index " + std::to_string(c.index)));
        }
    }
}

// A file of the build list loaded by its path has its build index however the path is
// spelt (through a link too); a copy of it elsewhere has none. Problems name the file from
// the content folder's parent, through the link as well.
TEST_F(SceneManagerTest, AFileLoadedByPathHasItsBuildIndexUnderAnySpelling) {
    namespace fs = std::filesystem;
    const fs::path link = dir.parent_path() / (dir.filename().string() + "-link");
    fs::remove(link);
    fs::create_directory_symlink(dir / "scenes", link);
    fs::copy_file(dir / "scenes" / "parking.json", dir / "parking-copy.json");
    struct Case {
        fs::path file;
        int index;
        const char* marker;
    };
    const Case cases[] = {
        {dir / "scenes" / "night.json", 4, "/Scene4"},
        {dir / "scenes" / "." / ".." / "scenes" / "beach.json", 6, "/Scene6"},
        {fs::relative(dir / "scenes" / "boot.json"), 0, "/Scene0"},
        {link / "menu.json", 1, "/Scene1"},
        {dir / "parking-copy.json", -1, "/Scene3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        ASSERT_TRUE(e().scenes().loadFileNow(c.file));
        EXPECT_TRUE(has(c.marker));
        EXPECT_EQ(e().scenes().activeSceneIndex(), c.index);
    }
    std::ofstream(dir / "scenes" / "bad.json") << R"({"format":1,"objects":[{"id":"x","layer":99}]})";
    EXPECT_FALSE(e().scenes().loadFileNow(link / "bad.json"));
    EXPECT_TRUE(e().log().contains((dir.filename() / "scenes" / "bad.json").string() +
                                   ": object 'x': \"layer\" must be an integer from 0 to 31"));
    fs::remove(link);
}

TEST_F(SceneManagerTest, BackgroundLoadReportsProgressAndIsDoneOnceActive) {
    e().scenes().loadNow(0);
    auto op = e().scenes().loadSceneAsync(3);
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    std::vector<float> seen;
    while (!op->isDone() && seen.size() < 20) {
        frames(1);
        seen.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_GE(seen.size(), 3u);  // visible over several frames
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(e().scenes().activeSceneIndex(), 3);
    EXPECT_TRUE(has("/Scene3"));
}

TEST_F(SceneManagerTest, HeldActivationStaysAtExactlyPointNineUntilAllowed) {
    e().scenes().loadNow(0);
    auto op = e().scenes().loadSceneAsync(2);
    op->allowSceneActivation = false;
    frames(30);
    EXPECT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
    op->allowSceneActivation = true;
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(e().scenes().activeSceneIndex(), 2);
}

TEST_F(SceneManagerTest, ResourcesAreCreatedByNameAndUnknownOnesAreAnError) {
    e().scenes().loadNow(1);
    GameObject* r = e().instantiateResource("Probs");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Probs");
    EXPECT_TRUE(has("/Probs/Inner"));
    EXPECT_EQ(e().instantiateResource("Nothing"), nullptr);
    EXPECT_TRUE(e().log().contains("no resource \"Nothing\""));
}

TEST_F(SceneManagerTest, ABrokenSceneIsReportedAndTheGameStaysWhereItIs) {
    e().scenes().loadNow(0);
    std::ofstream(dir / "scenes" / "menu.json") << R"({"format":1,"objects":[{"id":"x","components":[{"type":"Nope"}]}]})";
    e().scenes().loadScene(1);
    frames(1);
    EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
    EXPECT_TRUE(e().log().contains("menu.json: object 'x': component 'Nope': unknown component type"));
    auto op = e().scenes().loadSceneAsync(1);
    frames(10);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(op->failed());
}

// A scene or resource that is not a regular file under the cap, or that holds a number no
// double can, is one clear error line; the game stays where it is and goes on running.
TEST_F(SceneManagerTest, ASceneOrResourceThatIsNotARegularFileIsOneErrorAndTheGameStays) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string expected;
    };
    std::vector<Case> cases;
    for (const auto& kind : kNotRegularFiles) cases.push_back({kind.name, kind.make, std::string(": ") + kind.why});
    cases.push_back(
        {"a number beyond a double",
         [](const fs::path& p) { std::ofstream(p) << R"({"format":1,"objects":[{"id":"x","position":[0,1e400,0]}]})"; },
         ":1: not valid JSON: number overflow parsing '1e400'"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        fs::remove(dir / "scenes" / "menu.json");
        c.make(dir / "scenes" / "menu.json");
        fs::remove(dir / "resources" / "Probs.json");
        c.make(dir / "resources" / "Probs.json");
        ASSERT_TRUE(e().scenes().loadNow(0));
        const std::size_t errors = e().log().errorCount();

        e().scenes().loadScene(1);
        frames(2);
        EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
        EXPECT_TRUE(has("/Scene0"));
        EXPECT_EQ(e().log().errorCount(), errors + 1);
        EXPECT_TRUE(e().log().contains(std::string("menu.json") + c.expected));

        EXPECT_EQ(e().instantiateResource("Probs"), nullptr);
        EXPECT_EQ(e().log().errorCount(), errors + 2);
        EXPECT_TRUE(e().log().contains(std::string("Probs.json") + c.expected));
        TearDown();
    }
}

}  // namespace

// A document checked elsewhere and handed over is what loading its file brings, however the
// path is spelled, without the file being read again; a file the manager has read already
// keeps the document it read.
TEST_F(SceneManagerTest, AHandedOverDocumentLoadsWithoutReadingTheFileAgain) {
    namespace fs = std::filesystem;
    const fs::path night = dir / "scenes" / "night.json";
    std::vector<std::string> problems;
    auto checked = readSceneFile(night, "scenes/night.json", e().registry(), e().assets(), problems);
    ASSERT_TRUE(checked) << problems.front();
    e().scenes().adoptChecked(dir / "scenes" / "." / ".." / "scenes" / "night.json", checked);
    std::ofstream(night) << "not a scene";  // reading it now would fail
    ASSERT_TRUE(e().scenes().loadNow(4));
    EXPECT_TRUE(has("/Scene4"));
    ASSERT_TRUE(e().scenes().loadFileNow(night));
    EXPECT_TRUE(has("/Scene4"));
    EXPECT_FALSE(e().log().contains("not valid JSON"));

    // boot.json is read here; a document handed over for it afterwards is not taken.
    ASSERT_TRUE(e().scenes().loadNow(0));
    auto other = readSceneText(R"({"format":1,"name":"other","objects":[{"id":"m","name":"Other"}]})", "other.json",
                               e().registry(), e().assets(), problems);
    ASSERT_TRUE(other);
    e().scenes().adoptChecked(dir / "scenes" / "boot.json", other);
    ASSERT_TRUE(e().scenes().loadNow(0));
    EXPECT_TRUE(has("/Scene0"));
    EXPECT_FALSE(has("/Other"));
}
