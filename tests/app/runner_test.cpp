/*
 * Runs short scenario texts against a temporary content folder with one small scene, and checks
 * the error text, the printed failures and the counts of checks and frames. Simple tests go
 * through run; those that need limits, a file folder or real scenario files fill a ScenarioOptions
 * and call runScenarioText or runScenarios themselves. The content folder is built once and shared
 * by the whole suite, so a test that writes into it must use names of its own and must not change
 * scenes/boot.json.
 */
#include "app/headless/runner.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/core/file_read.h"

#include "app/scenario_run.h"

namespace app::headless {
namespace {

namespace fs = std::filesystem;

// A content folder with one small boot scene, made of engine components only.
class Runner : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X characters, which is why the pattern is a string
    // that can be changed. The scene starts with Panel inactive, Show as a button that activates
    // it, and Off as a button that cannot be pressed; the tests below count on those three states.
    // The stream is a temporary, so the file is flushed and closed before the first test reads it.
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
    // Removes the folder with whatever the tests left in it, such as course.csv.
    static void TearDownTestSuite() { fs::remove_all(content_); }

    using Run = ScenarioRun;
    // The text has no file of its own; messages call it t.scn, and the expected strings below rely
    // on that name.
    static Run run(const std::string& text) { return runScenarioOn(content_, text); }

    // Static because googletest makes a new fixture object for each test, while the folder must
    // outlive them.
    static inline fs::path content_;
};

// Whatever the line, it is one clear error naming the file and the line, and the file ends.
TEST_F(Runner, EveryBadLineIsOneErrorThatEndsTheFile) {
    // Each line runs after a boot, so it meets a loaded scene and fails for its own reason. Some
    // are wrong only in this place: seed 1 is refused here, while the seed test below puts a seed
    // before boot and has it accepted. Others are well formed but name something the scene lacks,
    // such as /Canvas/Nowhere, which is an error and not a failed check.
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
        // keys, the pointer, records
        "key",
        "key W",
        "key W for",
        "key W for soon",
        "key W for -1",
        "key tap",
        "key tap Ctrl",
        "key down",
        "key down W W",
        "key up W",
        "key \"Left Shift\" for 1 2",
        "click",
        "click 10",
        "click 10 20 30",
        "click -1 20",
        "click 10 721",
        "click 10 twenty",
        "click 10 20 for soon",
        "click /Canvas/Show",
        "click /Canvas/Nowhere",
        "record",
        "record /Canvas",
        "record /Canvas every",
        "record /Canvas every 0",
        "record /Canvas every 0.001",
        "record /Canvas each 1",
        "record /Canvas every 1 into \"x.csv\"",
        "record /Canvas every 1 to \"\"",
        "record /Canvas every 1 to \"no-such-folder/x.csv\"",
        "record /Nowhere every 1 to \"x.csv\"",
        "record stop now",
        // where things are, how they look and sound, and set
        "expect position /Canvas",
        "expect position /Canvas 1 2",
        "expect position /Canvas 1 2 3 4",
        "expect position /Canvas w 1",
        "expect position /Canvas 1 2 3 within -1",
        "expect heading /Canvas north",
        "expect speed /Canvas 1",
        "expect speed /Canvas km/h fast",
        "expect speed /Canvas/Panel km/h 1",
        "expect distance /Canvas",
        "expect distance /Canvas /Canvas/Nowhere 1",
        "expect destroyed",
        "expect destroyed Text.onClick",
        "expect destroyed Text.text",
        "expect destroyed GameObject",
        "expect animator /Canvas dance",
        "expect animator /Canvas state \"Open\"",
        "expect material /Canvas shine",
        "expect sprite /Canvas \"Star\"",
        "expect sound /Canvas loudness 1",
        "expect sound /Canvas starts 1.5",
        "expect field Text.fontSize >= x",
        "expect field Text.fontSize between 1",
        "expect field Text.color 1",
        "expect field Text.color.q 1",
        "expect field Text.text.x \"a\"",
        "expect field Text.fontSize on",
        "expect field Text.fontSize on /Nowhere 1",
        "expect timescale between 1",
        "expect timescale < ",
        "expect store int k >= 1.5",
        "set",
        "set Text.fontSize",
        "set Text.fontSize big",
        "set Text.fontSize 1 2",
        "set Text.color 1 0",
        "set Text.nothing 1",
        "set Button.onClick 1",
    };
    for (const char* line : lines) {
        Run r = run(std::string("boot\n") + line + "\nexpect scene 0\n");
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with the prefix.
        EXPECT_EQ(r.err.rfind("t.scn:2: error: ", 0), 0u) << line << "\n" << r.err;
        // One newline means one message: a second error, or a message spread over two lines, would
        // fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << "\n" << r.err;
        EXPECT_TRUE(r.result.erred) << line;
        EXPECT_EQ(r.result.passed, 0) << line;  // the check after it never ran
        // An error counts as one failure and also sets erred; a check that merely fails leaves
        // erred false, as FailedChecksGoOnAndTryPressCountsNothing shows.
        EXPECT_EQ(r.result.failed, 1) << line;
    }
}

// An unknown word names every command (or check) there is, in the words the tables give
// them; a quoted word is never a command's or a check's name.
TEST_F(Runner, AnUnknownWordListsEveryCommandAndCheck) {
    // Compared as a whole, order and punctuation included, so adding, renaming or moving a command
    // or a check means changing these two strings as well.
    const std::string commands =
        "(one of: seed, store, boot, load, run, frames, restart, crash, press, try press, slide, type, call, enter, "
        "leave, touch, drive, route stats, key, pad, click, record, ads, ad close, app, device, analytics, screenshot, set, "
        "expect, "
        "until)\n";
    const std::string checks =
        "(one of: scene, timescale, store, active, inactive, text, color, interactable, not-interactable, value, "
        "field, playing, not-playing, log, no-log, errors, link, ad-showing, banner, analytics, shared, position, "
        "heading, euler, scale, speed, velocity, distance, destroyed, animator, material, sprite, sound, contacts)\n";
    // The message repeats the word as it was written, quotes included: "boot" in quotes is unknown
    // although bare boot is a command.
    struct Case {
        const char* line;
        std::string err;
    } cases[] = {
        {"frobnicate", "t.scn:1: error: unknown command frobnicate " + commands},
        {"\"boot\"", "t.scn:1: error: unknown command \"boot\" " + commands},
        {"expect frobnicate", "t.scn:1: error: unknown check frobnicate " + checks},
        {"until \"scene\" 0", "t.scn:1: error: unknown check \"scene\" " + checks},
    };
    // These texts have no boot and no final newline, so an unknown word is reported without a
    // scene, and a last line without a line end is still read.
    for (const auto& c : cases) EXPECT_EQ(run(c.line).err, c.err) << c.line;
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
    // The first until runs before any boot, so it waits its whole time with no scene and then
    // fails. The file goes on afterwards, because running out of time is a failed check and not an
    // error.
    Run r = run("until scene 0 within 0.5\nboot\nuntil active /Canvas/Panel within 0.5\n");
    EXPECT_EQ(r.out,
              "t.scn:1: expected scene 0 within 0.5 s, got no scene\n"
              "t.scn:3: expected /Canvas/Panel active within 0.5 s, got inactive\n");
    // Each wait of 0.5 s is 30 frames at 60 a second, so two make 60 frames and one simulated
    // second; boot adds none.
    EXPECT_EQ(r.result.frames, 60);
    EXPECT_DOUBLE_EQ(r.result.simulatedSeconds, 1.0);
}

TEST_F(Runner, AKeyGoesDownOnceAndComesUpOnce) {
    struct Case {
        const char* lines;
        const char* error;
    };
    // Key names match whatever their case, and some have two spellings: Left Shift is LeftShift
    // and Up is UpArrow. A key held under one spelling is therefore held under the other, and the
    // message uses the spelling of the line that is refused.
    const Case cases[] = {
        {"key down W\nkey down w\n", "t.scn:3: error: w is held already: key up w first\n"},
        {"key down W\nkey up W\nkey up W\n", "t.scn:4: error: W is not held: key down W first\n"},
        {"key down Left Shift\nkey tap LeftShift\n", "t.scn:3: error: LeftShift is held already: key up LeftShift first\n"},
        {"key down Up\nkey UpArrow for 1\n", "t.scn:3: error: UpArrow is held already: key up UpArrow first\n"},
    };
    for (const Case& c : cases) {
        Run r = run(std::string("boot\n") + c.lines);
        EXPECT_EQ(r.err, c.error) << c.lines;
    }
    Run r = run("boot\nkey down Space\nrun 0.5\nkey up space\nkey tap Space\nkey Space for 0.25\n");
    EXPECT_EQ(r.err, "");
    // run 0.5 takes 30 frames, the tap 1 and the hold of 0.25 s 15. key down and key up take no
    // frame themselves.
    EXPECT_EQ(r.result.frames, 30 + 1 + 15);
}

// A course as rows of the CSV: one at once, then one every interval, none after a stop.
TEST_F(Runner, ARecordWritesARowEveryIntervalUntilItStops) {
    const fs::path file = content_ / "course.csv";
    // The second run 1 comes after the stop and would add four more rows if the record were still
    // going.
    Run r = run("boot\nrecord /Canvas every 0.25 to \"" + file.string() + "\"\nrun 1\nrecord stop\nrun 1\nexpect scene 0\n");
    ASSERT_EQ(r.err, "");
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(in, line)) rows.push_back(line);
    // An assertion that ends the test, because the lines below index into rows.
    ASSERT_EQ(rows.size(), 6u) << "the header, then rows at 0, 0.25, 0.5, 0.75 and 1 s";
    EXPECT_EQ(rows[0], "time,x,y,z,heading,speed_ms,speed_kmh");
    // Cuts the time off and compares from the first comma on. The canvas sits at the origin and
    // does not move, so the other columns are zero, each with its own number of decimals.
    EXPECT_EQ(rows[1].substr(rows[1].find(',')), ",0.0000,0.0000,0.0000,0.00,0.000,0.00");
    // A negative value means no earlier row yet. Only the gaps between times are checked, not the
    // time at which the record starts.
    double previous = -1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        double t = std::stod(rows[i].substr(0, rows[i].find(',')));
        if (previous >= 0) {
            EXPECT_NEAR(t - previous, 0.25, 1e-6) << rows[i];
        }
        previous = t;
    }
}

// Anything but a regular file under the cap is refused in one line, without blocking or
// reading it, and the next file still runs.
TEST_F(Runner, ReadsOnlyRegularScenarioFilesUnderTheCap) {
    const fs::path dir = content_ / "files";
    fs::create_directories(dir);
    std::ofstream(dir / "good.scn") << "boot\nexpect scene 0\n";
    const fs::path fifo = dir / "pipe.scn";
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. A reader that opened the file before looking at its kind would hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = dir / "huge.scn";
    std::ofstream(huge) << "boot\n";
    // One byte over the cap, the smallest size that must be refused.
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
        // The refused file comes first, so the pass in the summary can only come from good.scn
        // after it. The refused file counts as one failure, and one failure is enough to make the
        // result 1.
        EXPECT_EQ(runScenarios({c.file.string(), (dir / "good.scn").string()}, o, out, err), 1);
        EXPECT_EQ(err.str(), c.line);
        EXPECT_EQ(out.str(), "1 passed, 1 failed\n");
    }
    // Clears the pipe and the huge file out of the folder the other tests share.
    fs::remove_all(dir);
}

// `seed` takes every seed the command line does, and says plainly why it refuses one.
TEST_F(Runner, ASeedIsAnyWholeNumberFromZeroTo2To64Less1) {
    struct Case {
        const char* seed;
        const char* error;
    };
    // The first row is 2^64 - 1, the largest seed, and the fourth is one more. The long negative
    // number does not fit 64 bits either, yet the message is about its sign. A leading zero is
    // accepted and a leading plus is not.
    const Case cases[] = {
        {"18446744073709551615", ""},
        {"010", ""},
        {"0", ""},
        {"18446744073709551616", "t.scn:1: error: the seed must be at most 18446744073709551615, got 18446744073709551616\n"},
        {"-1", "t.scn:1: error: the seed cannot be below 0\n"},
        {"-99999999999999999999", "t.scn:1: error: the seed cannot be below 0\n"},
        {"1.5", "t.scn:1: error: the seed must be a whole number, got 1.5\n"},
        {"+1", "t.scn:1: error: the seed must be a whole number, got +1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // The seed stands before boot, since after a boot it is refused whatever its value.
        Run r = run(std::string("seed ") + c.seed + "\nboot\nexpect scene 0\n");
        EXPECT_EQ(r.err, c.error);
    }
}

// The bounds for text nobody vouches for: a file that asks for more frames than allowed
// ends with one error at the line that went past them, wherever the frames were asked for.
TEST_F(Runner, AFrameLimitEndsTheFileAtTheLineThatGoesPastIt) {
    struct Case {
        const char* lines;
        const char* error;
        long long frames;
    };
    const Case cases[] = {
        {"frames 30\nframes 30\nframes 1\n", "t.scn:4: error: the file has run the 60 frames this run allows\n", 60},
        {"run 10\n", "t.scn:2: error: the file has run the 60 frames this run allows\n", 60},
        {"until active /Canvas/Panel within 600\n", "t.scn:2: error: the file has run the 60 frames this run allows\n", 60},
        {"key Space for 100\n", "t.scn:2: error: the file has run the 60 frames this run allows\n", 60},
        {"frames 60\nexpect scene 0\n", "", 60},
    };
    ScenarioOptions o;
    o.contentDir = content_;
    o.maxFrames = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ostringstream out, err;
        // Calls runScenarioText directly because run takes no options.
        FileResult r = runScenarioText(std::string("boot\n") + c.lines, "t.scn", content_, o, out, err);
        EXPECT_EQ(err.str(), c.error);
        EXPECT_EQ(r.frames, c.frames);
        // An error is expected just where the table's text is not empty.
        EXPECT_EQ(r.erred, *c.error != 0);
    }
}

// A scene load costs more than many frames: past the loads allowed, over every launch of
// the file, it ends with one error at the line that loaded one too many.
TEST_F(Runner, ASceneLoadLimitCountsEveryLaunch) {
    struct Case {
        const char* lines;
        const char* error;
    };
    const Case cases[] = {
        {"boot\nboot\nboot\n", "t.scn:3: error: the file has loaded more than the 2 scenes this run allows\n"},
        {"boot\nrestart\nload 0\ncrash\nboot\n", "t.scn:5: error: the file has loaded more than the 2 scenes this run allows\n"},
        {"boot\nload \"scenes/boot.json\"\nrestart\nexpect scene 0\n", ""},
    };
    ScenarioOptions o;
    o.contentDir = content_;
    o.maxSceneLoads = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ostringstream out, err;
        runScenarioText(c.lines, "t.scn", content_, o, out, err);
        // Only the error stream is compared. A check that fails writes to out, which this test
        // does not look at.
        EXPECT_EQ(err.str(), c.error);
    }
}

// With filesInside every file a scenario names stays in its folder: scenes read from the
// base folder, records written to the given one; a name that leaves either is refused.
TEST_F(Runner, FilesInsideKeepsEveryNamedFileInItsFolder) {
    const fs::path inside = content_ / "inside";
    // Sits beside the inside folder, where the two relative record names with .. would lead if
    // they were followed from it.
    const fs::path outside = content_ / "outside.csv";
    fs::create_directories(inside);
    ScenarioOptions o;
    o.contentDir = content_;
    o.filesInside = inside;
    struct Case {
        std::string line;
        std::string error;  // after "t.scn:2: error: "
    };
    // A name is refused for containing .. and not for where it leads: a/../../outside.csv goes
    // through a folder that was never created and still gets this message. Absolute names are
    // refused alike for scenes and records.
    const Case cases[] = {
        {"record /Canvas every 1 to \"" + outside.string() + "\"",
         "the record \"" + outside.string() + "\" must stay inside its folder in this run: no absolute name, no .."},
        {"record /Canvas every 1 to \"../outside.csv\"",
         "the record \"../outside.csv\" must stay inside its folder in this run: no absolute name, no .."},
        {"record /Canvas every 1 to \"a/../../outside.csv\"",
         "the record \"a/../../outside.csv\" must stay inside its folder in this run: no absolute name, no .."},
        {"load \"/etc/hostname\"",
         "the scene file \"/etc/hostname\" must stay inside its folder in this run: no absolute name, no .."},
        {"load \"scenes/../../boot.json\"",
         "the scene file \"scenes/../../boot.json\" must stay inside its folder in this run: no absolute name, no .."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream out, err;
        runScenarioText("boot\n" + c.line + "\n", "t.scn", content_, o, out, err);
        EXPECT_EQ(err.str(), "t.scn:2: error: " + c.error + "\n");
    }
    // The message alone would not show that nothing was written before the refusal.
    EXPECT_FALSE(fs::exists(outside));

    std::ostringstream out, err;
    runScenarioText("load \"scenes/boot.json\"\nrecord /Canvas every 1 to \"named.csv\"\nrecord /Canvas every 1\nframes 1\n",
                    "t.scn", content_, o, out, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(fs::is_regular_file(inside / "named.csv"));
    EXPECT_TRUE(fs::is_regular_file(inside / "t-2.csv")) << "the default name goes there too";
    fs::remove_all(inside);
}

}  // namespace
}  // namespace app::headless
