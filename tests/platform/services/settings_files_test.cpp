// The services' settings files in the data directory: anything but a regular file of a
// sane size is refused in one line and the service keeps its defaults.

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <fmt/format.h>

#include "platform/services/ad_network.h"
#include "platform/services/ads_services_register.h"
#include "platform/services/analytics.h"

#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

class SettingsFilesTest : public testing_support::EngineTest {
protected:
    // Leaves out the base set-up: a test puts its files in place first and then calls start(). The
    // template is a char array because mkdtemp writes the chosen name into it.
    void SetUp() override {
        char tmpl[] = "/tmp/busline-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // The base tear-down comes first, so the directory is still there while the engine shuts down.
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    // Call it once the files are in place, as the services read them when they are installed.
    void start() {
        auto c = quietConfig();
        c.dataDir = dir;
        restart(c);
        installAdServices(e());
    }
    fs::path dir;
};

TEST_F(SettingsFilesTest, ASettingsFileThatIsNotARegularFileIsRefusedInOneLine) {
    struct File {
        const char* name;
        const char* keeps;
    };
    const File files[] = {
        {"analytics.json", "Firebase stays available"},
        {"ad_network.json", "the ad network keeps its defaults"},
    };
    for (const auto& file : files) {
        for (const auto& kind : kNotRegularFiles) {
            SCOPED_TRACE(fmt::format("{} as {}", file.name, kind.name));
            const fs::path path = dir / file.name;
            kind.make(path);
            start();
            // One line in all: the other settings file is absent in this round, and that adds
            // none. The assertion also guards front() below.
            ASSERT_EQ(e().log().lines().size(), 1u);
            EXPECT_EQ(e().log().lines().front().text,
                      fmt::format("{}: cannot be read ({}); {}", path.string(), kind.why, file.keeps));
            EXPECT_EQ(e().system<Analytics>()->firebaseDependencies(), FirebaseDependencyStatus::Available);
            EXPECT_EQ(e().system<ads::AdNetwork>()->settings().latency, ads::AdNetworkSettings{}.latency);
            // Drops the engine before its file is removed, leaving an empty place for the next
            // kind.
            engine.reset();
            fs::remove_all(path);
        }
    }
}

// The event log is written private, even when a file with another mode was there first.
TEST_F(SettingsFilesTest, TheEventLogIsPrivateAfterTheGameHasWrittenIt) {
    const fs::path log = dir / "analytics.jsonl";
    std::ofstream(log) << R"({"service":"Firebase","kind":"event","time":0})"
                       << "\n";
    // A creation mode applies only to new files, so this older log has to be brought from 0644 to
    // 0600 explicitly.
    fs::permissions(log, fs::perms(0644));
    start();
    firebase::logEvent("level_start");
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(e().log().errorCount(), 0u);
}

}  // namespace
