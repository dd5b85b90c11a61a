#include "app/headless/runner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/core/file_read.h"

namespace app::headless {
namespace {

namespace fs = std::filesystem;

// A content folder with one small boot scene, made of engine components only.
class Runner : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "busline-runner-test-XXXXXX").string();
        content_ = ::mkdtemp(pattern.data());
        fs::create_directories(content_ / "scenes");
        std::ofstream(content_ / "scenes" / "boot.json") << R"({ "format": 1, "name": "boot", "objects": [
            { "id": "canvas", "name": "Canvas", "components": [ { "type": "Canvas" } ] },
            { "id": "panel", "name": "Panel", "parent": "canvas", "active": false,
              "components": [ { "type": "Text", "text": "Hello" } ] },
            { "id": "show", "name": "Show", "parent": "canvas",
              "components": [ { "type": "Button", "onClick": [ { "target": "#panel", "method": "SetActive", "arg": true } ] } ] },
            { "id": "off", "name": "Off", "parent": "canvas",
              "components": [ { "type": "Button", "interactable": false } ] } ] })";
    }
    static void TearDownTestSuite() { fs::remove_all(content_); }

    struct Run {
        FileResult result;
        std::string out, err;
    };
    Run run(const std::string& text) {
        ScenarioOptions o;
        o.contentDir = content_;
        std::ostringstream out, err;
        Run r;
        r.result = runScenarioText(text, "t.scn", content_, o, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    static inline fs::path content_;
};

// Whatever the line, it is one clear error naming the file and the line, and the file ends.
TEST_F(Runner, EveryBadLineIsOneErrorThatEndsTheFile) {
    const char* lines[] = {
        "frobnicate",
        "\"boot\"",
        "expect",
        "expect scene",
        "expect scene 0 1",
        "expect wobbly /Canvas",
        "expect text /Canvas/Panel",
        "expect color /Canvas/Panel 1 0",
        "expect field Text.nothing 1",
        "expect field Text.text",
        "expect field Text.fontSize big",
        "expect field Text.alignment Sideways",
        "expect field Button.onClick 1",
        "expect store int k 1.5",
        "expect store long k 1",
        "expect errors -1",
        "expect text /Canvas/Nowhere \"x\"",
        "expect value /Canvas/Panel 1",
        "expect playing /Canvas",
        "expect active Teleporter",
        "expect active AudioSource",
        "expect active tag:Player",
        "until",
        "until scene 0 within",
        "until scene 0 within -1",
        "until scene 0 within 1e300",
        "press",
        "press /Canvas/Panel",
        "press /Canvas/Show extra",
        "press GameObject.SetActive(maybe)",
        "press Button.setEnabled(true)",
        "try",
        "try boot",
        "slide /Canvas/Show 1",
        "slide /Canvas/Show up",
        "type /Canvas/Show \"x\"",
        "call Text.setText",
        "call Text",
        "call GameObject.SetActive true",
        "call Text.setText \"a\" \"b\"",
        "call Text.nothing",
        "call Image.setFillAmount 1",
        "enter /Canvas/Show",
        "leave /Canvas/Show",
        "touch /Canvas/Show",
        "drive",
        "drive throttle 2 for 1",
        "drive throttle 1",
        "drive throttle 1 for 1",
        "load 99",
        "load -1",
        "load 5",
        "load \"nowhere.json\"",
        "seed 1",
        "store",
        "store int k",
        "store int k 99999999999",
        "store float k x",
        "store wipe",
        "run",
        "run -1",
        "run soon",
        "frames 1.5",
        "frames -2",
        "restart now",
        "expect text \"/Canvas/Panel \"Hello\"",
        "store string k \"a\\qb\"",
        // the simulated services
        "ads",
        "ads fill",
        "ads fill bogus on",
        "ads fill \"banner\" on",
        "ads fill banner maybe",
        "ads fill banner on now",
        "ads fail-open teaser on",
        "ads latency -1",
        "ads latency soon",
        "ads latency 1e300",
        "ads consent maybe",
        "ads init perhaps",
        "ads reward always",
        "ads auto-close never",
        "ads auto-close -3",
        "ads volume 3",
        "ad",
        "ad open",
        "ad close now",
        "app",
        "app sleep",
        "app foreground again",
        "device",
        "device memory",
        "device memory lots",
        "device memory 0",
        "device memory 1.5",
        "device memory 99999999999",
        "device storage 5",
        "analytics",
        "analytics firebase",
        "analytics firebase maybe",
        "analytics gameanalytics on",
        "expect ad-showing",
        "expect ad-showing banner",
        "expect ad-showing teaser",
        "expect ad-showing none now",
        "expect banner",
        "expect banner 0",
        "expect banner x visible",
        "expect banner -1 visible",
        "expect banner 0 shown",
        "expect analytics",
        "expect analytics \"a\" \"b\"",
        "expect shared",
        "until banner 0 shown within 1",
    };
    for (const char* line : lines) {
        Run r = run(std::string("boot\n") + line + "\nexpect scene 0\n");
        EXPECT_EQ(r.err.rfind("t.scn:2: error: ", 0), 0u) << line << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << "\n" << r.err;
        EXPECT_TRUE(r.result.erred) << line;
        EXPECT_EQ(r.result.passed, 0) << line;  // the check after it never ran
        EXPECT_EQ(r.result.failed, 1) << line;
    }
}

TEST_F(Runner, FailedChecksGoOnAndTryPressCountsNothing) {
    Run r =
        run("boot\n"
            "try press /Canvas/Off\n"
            "try press /Canvas/Missing\n"
            "expect active /Canvas/Panel\n"
            "press /Canvas/Off\n"
            "press GameObject.SetActive(true)\n"
            "expect active /Canvas/Panel\n"
            "expect text /Canvas/Panel \"Hello\"\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "t.scn:4: expected /Canvas/Panel active, got inactive\n"
              "t.scn:5: expected /Canvas/Off to be pressable, got not interactable\n");
    EXPECT_EQ(r.result.passed, 2);
    EXPECT_EQ(r.result.failed, 2);
    EXPECT_FALSE(r.result.erred);
}

TEST_F(Runner, UntilWaitsInFramesOfTheGivenRate) {
    Run r = run("until scene 0 within 0.5\nboot\nuntil active /Canvas/Panel within 0.5\n");
    EXPECT_EQ(r.out,
              "t.scn:1: expected scene 0 within 0.5 s, got no scene\n"
              "t.scn:3: expected /Canvas/Panel active within 0.5 s, got inactive\n");
    EXPECT_EQ(r.result.frames, 60);
    EXPECT_DOUBLE_EQ(r.result.simulatedSeconds, 1.0);
}

// Anything but a regular file under the cap is refused in one line, without blocking or
// reading it, and the next file still runs.
TEST_F(Runner, ReadsOnlyRegularScenarioFilesUnderTheCap) {
    const fs::path dir = content_ / "files";
    fs::create_directories(dir);
    std::ofstream(dir / "good.scn") << "boot\nexpect scene 0\n";
    const fs::path fifo = dir / "pipe.scn";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = dir / "huge.scn";
    std::ofstream(huge) << "boot\n";
    fs::resize_file(huge, engine::kMaxReadBytes + 1);  // sparse: nothing is written
    struct Case {
        fs::path file;
        std::string line;
    };
    const Case cases[] = {
        {dir, dir.string() + ": error: is a directory\n"},
        {fifo, fifo.string() + ": error: is not a regular file\n"},
        {"/dev/zero", "/dev/zero: error: is not a regular file\n"},
        {huge, huge.string() + ": error: is larger than 64 MiB\n"},
        {dir / "none.scn", (dir / "none.scn").string() + ": error: does not exist\n"},
    };
    ScenarioOptions o;
    o.contentDir = content_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::ostringstream out, err;
        EXPECT_EQ(runScenarios({c.file.string(), (dir / "good.scn").string()}, o, out, err), 1);
        EXPECT_EQ(err.str(), c.line);
        EXPECT_EQ(out.str(), "1 passed, 1 failed\n");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace app::headless
