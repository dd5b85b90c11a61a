// The services' settings files in the data directory: anything but a regular file of a
// sane size is refused in one line and the service keeps its defaults.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <fmt/format.h>

#include "platform/services/ad_network.h"
#include "platform/services/ads_services_register.h"
#include "platform/services/analytics.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

class SettingsFilesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/busline-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    void start() {
        auto c = quietConfig();
        c.dataDir = dir;
        restart(c);
        installAdServices(e());
    }
    fs::path dir;
};

TEST_F(SettingsFilesTest, ASettingsFileThatIsNotARegularFileIsRefusedInOneLine) {
    struct Kind {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    const Kind kinds[] = {
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
        {"65 MiB file",
         [](const fs::path& p) {
             std::ofstream(p) << "{}";
             fs::resize_file(p, 65u << 20);
         },
         "is larger than 64 MiB"},
    };
    struct File {
        const char* name;
        const char* keeps;
    };
    const File files[] = {
        {"analytics.json", "Firebase stays available"},
        {"ad_network.json", "the ad network keeps its defaults"},
    };
    for (const auto& file : files) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(fmt::format("{} as {}", file.name, kind.name));
            const fs::path path = dir / file.name;
            kind.make(path);
            start();
            ASSERT_EQ(e().log().lines().size(), 1u);
            EXPECT_EQ(e().log().lines().front().text,
                      fmt::format("{}: cannot be read ({}); {}", path.string(), kind.why, file.keeps));
            EXPECT_EQ(e().system<Analytics>()->firebaseDependencies(), FirebaseDependencyStatus::Available);
            EXPECT_EQ(e().system<ads::AdNetwork>()->settings().latency, ads::AdNetworkSettings{}.latency);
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
    fs::permissions(log, fs::perms(0644));
    start();
    firebase::logEvent("level_start");
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(e().log().errorCount(), 0u);
}

}  // namespace
