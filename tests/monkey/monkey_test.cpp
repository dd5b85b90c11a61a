// The monkey over every scene of the game: a few seeds each, a fixed number of frames.
//
//   BUSLINE_MONKEY_SEED=N     runs that one seed (to replay a failure)
//   BUSLINE_MONKEY_SEEDS=N    runs N seeds (a longer run: scripts/monkey), from
//   BUSLINE_MONKEY_FIRST_SEED=S   (default 1)
//   BUSLINE_MONKEY_FRAMES=F   frames per seed
//   BUSLINE_MONKEY_TRACE=1    prints every action, scene load and log line
#include "monkey/monkey.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/saved_store.h"

namespace {

constexpr long long kFrames = 600;  // per seed in CI: ten seconds of play
constexpr std::uint64_t kSeeds = 3;

std::optional<unsigned long long> fromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return n;
}

class MonkeyTest : public ::testing::TestWithParam<std::string> {};

// Random input from the start of each scene keeps every invariant (see monkey.h).
TEST_P(MonkeyTest, RandomInputKeepsTheGameSound) {
    const monkey::Start* start = monkey::findStart(GetParam());
    ASSERT_NE(start, nullptr);
    const long long frames = static_cast<long long>(fromEnvironment("BUSLINE_MONKEY_FRAMES").value_or(kFrames));
    std::uint64_t first = fromEnvironment("BUSLINE_MONKEY_FIRST_SEED").value_or(1);
    std::uint64_t last = first + fromEnvironment("BUSLINE_MONKEY_SEEDS").value_or(kSeeds) - 1;
    if (auto one = fromEnvironment("BUSLINE_MONKEY_SEED"))
        first = last = *one;
    long long steps = 0, ran = 0, faults = 0;
    std::map<std::string, long long> scenes, actions, coins;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        const std::string replay =
            fmt::format("replay: BUSLINE_MONKEY_SEED={} BUSLINE_MONKEY_FRAMES={} test_monkey --gtest_filter='*/{}'", seed, frames,
                        start->name);
        SCOPED_TRACE(replay);
        monkey::Outcome out = monkey::run(*start, {seed, frames, {}, std::getenv("BUSLINE_MONKEY_TRACE") ? &std::cout : nullptr});
        steps += out.steps;
        for (const auto& [scene, n] : out.perScene) scenes[scene] += n;
        for (const auto& [action, n] : out.perAction) actions[action] += n;
        for (const auto& [reason, n] : out.coinReasons) coins[reason] += n;
        ran += out.frames;
        for (const std::string& f : out.faults) {
            ADD_FAILURE() << "seed " << seed << ", " << f;
            ++faults;
        }
        if (out.faults.empty()) {
            EXPECT_EQ(out.frames, frames) << "seed " << seed;
        }
    }
    std::string where, what;
    for (const auto& [scene, n] : scenes) where += fmt::format(" {} {}", scene, n);
    for (const auto& [action, n] : actions) what += fmt::format(" {} {}", action, n);
    std::string paid;
    for (const auto& [reason, n] : coins) paid += fmt::format(" [{}] {}", reason, n);
    std::cout << fmt::format(
        "monkey {}: seeds {}..{} x {} frames, {} frames and {} steps run, {} faults; frames by scene:{}; "
        "actions:{}; coin changes:{}\n",
        start->name, first, last, frames, ran, steps, faults, where, what, paid.empty() ? " none" : paid);
}

std::vector<std::string> startNames() {
    std::vector<std::string> names;
    for (const monkey::Start& s : monkey::starts()) names.push_back(s.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryScene, MonkeyTest, ::testing::ValuesIn(startNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The checks themselves: a run that breaks an invariant on purpose is caught, with the
// seed's frame and what broke.
TEST(MonkeyChecksTest, EachInvariantCatchesItsFault) {
    struct Case {
        const char* what;
        std::function<void(engine::Engine&)> meddle;
        const char* expected;
    };
    const Case cases[] = {
        {"coins with no reason", [](engine::Engine& e) { e.store().setInt("TotalCash", e.store().getInt("TotalCash") + 7); },
         "with no reason the game gives"},
        {"an error line", [](engine::Engine&) { engine::logError("the monkey's own test line"); },
         "an error was logged: the monkey's own test line"},
        {"a string that cannot be written", [](engine::Engine& e) { e.store().setString("name", "\xff"); },
         "the saved store reads \"name\" back as"},
    };
    const monkey::Start* start = monkey::findStart("menu");
    ASSERT_NE(start, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monkey::Options o;
        o.seed = 11;
        o.frames = 200;
        o.meddle = [&](engine::Engine& e, long long step) {
            if (step == 3)
                c.meddle(e);
        };
        monkey::Outcome out = monkey::run(*start, o);
        ASSERT_EQ(out.faults.size(), 1u);
        EXPECT_NE(out.faults[0].find(c.expected), std::string::npos) << out.faults[0];
        EXPECT_NE(out.faults[0].find("the last actions:"), std::string::npos) << out.faults[0];
    }
}

// The same seed gives the same run, so a printed seed replays the failure it found.
TEST(MonkeyChecksTest, ASeedReplaysTheSameRun) {
    const monkey::Start* start = monkey::findStart("drive-day");
    ASSERT_NE(start, nullptr);
    monkey::Outcome a = monkey::run(*start, {5, 240, {}});
    monkey::Outcome b = monkey::run(*start, {5, 240, {}});
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.perAction, b.perAction);
    EXPECT_EQ(a.perScene, b.perScene);
    EXPECT_EQ(a.faults, b.faults);
}

}  // namespace
