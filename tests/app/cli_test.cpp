#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/headless/commands.h"

namespace app::headless {
namespace {

// `busline play ARGS...` through the command line, with a front end that only keeps what it
// was asked to play: the window's options go through the same readers as every command's.
struct Played {
    int code = 0;
    bool called = false;
    PlayOptions request;
};

Played play(std::vector<std::string> args) {
    args.insert(args.begin(), {"busline", "play"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Played p;
    Frontend f;
    f.play = [&p](const PlayOptions& r) {
        p.called = true;
        p.request = r;
        return 0;
    };
    p.code = runCommandLine(static_cast<int>(argv.size()), argv.data(), f);
    return p;
}

TEST(CommandLine, ReadsPlayValuesAsWrittenInDecimal) {
    struct Case {
        std::vector<std::string> args;
        std::uint64_t seed;
        int width, height;
        double after;
    };
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {{"--seed", "010"}, 10, 1280, 720, 3},  // a leading 0 is not octal
        {{"--seed", "0"}, 0, 1280, 720, 3},
        {{"--seed", "18446744073709551615"}, max, 1280, 720, 3},
        {{"--seed", "9007199254740993"}, 9007199254740993u, 1280, 720, 3},  // past a double's whole numbers
        {{"--windowed", "0100", "0720"}, 0, 100, 720, 3},
        {{"--screenshot", "s.png", "--after", "0.1"}, 0, 1280, 720, 0.1},
        {{"--screenshot", "s.png", "--after", "1e2"}, 0, 1280, 720, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.at(1));
        Played p = play(c.args);
        EXPECT_EQ(p.code, 0);
        ASSERT_TRUE(p.called);
        EXPECT_EQ(p.request.seed.value_or(0), c.seed);
        EXPECT_EQ(p.request.width, c.width);
        EXPECT_EQ(p.request.height, c.height);
        EXPECT_EQ(p.request.screenshotAfter, c.after);
    }
    EXPECT_FALSE(play({}).request.seed.has_value());
}

// The window takes the same options as `busline run`, but plays until it is closed, echoes
// the game's log and shows the shipped content unless told otherwise: run's 30 seconds stay
// with run.
TEST(CommandLine, TheWindowPlaysUntilClosedWithTheSharedOptions) {
    Played p = play({"--data-dir", "saves", "--fullscreen"});
    ASSERT_TRUE(p.called);
    EXPECT_EQ(p.request.seconds, 0);
    EXPECT_TRUE(p.request.echoLog);
    EXPECT_TRUE(p.request.fullscreen);
    EXPECT_TRUE(p.request.contentDir.is_absolute());
    EXPECT_EQ(p.request.dataDir, std::filesystem::path("saves"));
    EXPECT_FALSE(p.request.screenshot.has_value());
}

TEST(CommandLine, RefusedPlayValuesNeverReachTheWindow) {
    const std::vector<std::vector<std::string>> cases = {
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", "0x10"},
        {"--windowed", "1280", "1e3"},
        {"--windowed", "0x500", "720"},
        {"--screenshot", "s.png", "--after", "nan"},
        {"--screenshot", "s.png", "--after", "inf"},
        {"--screenshot", ""},
        {"--data-dir", ""},
        {"--content", ""},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        Played p = play(args);
        EXPECT_EQ(p.code, 105);
        EXPECT_FALSE(p.called);
    }
}

}  // namespace
}  // namespace app::headless
