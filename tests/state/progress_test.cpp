/*
 * Pins down the rule that turns a completed level into saved progress, and the key names that
 * progress is saved under. Each series has a counter of its own and, Beach aside, the rule also
 * moves a running count. The table-driven test seeds both values, applies the rule once and
 * compares them; the plain tests cover key names, the mapping from stored mode numbers, an empty
 * store and the series that writes nothing. No engine is started: a log and a store are enough.
 */
#include "state/progress.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/saved_store.h"

#include "state/saved_keys.h"

namespace {

using busline::LevelSeries;

// One row of the table: the two saved values before the call, the level that was completed, and
// the same two values afterwards. The label becomes part of the test's name.
struct ProgressCase {
    const char* label;
    LevelSeries series;
    int counterBefore;
    int runningBefore;
    int level;
    int counterAfter;
    int runningAfter;
};

class ProgressRule : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressRule, MovesTheCounterAndTheRunningCount) {
    const ProgressCase& c = GetParam();
    // The log comes first because the store is constructed with it. Both are local, so no case
    // sees values left by another.
    engine::Log log;
    engine::SavedStore store(log);
    const char* counter = busline::counterKey(c.series);
    const char* running = busline::runningCountKey(c.series);
    store.setInt(counter, c.counterBefore);
    store.setInt(running, c.runningBefore);
    // An unrelated key, there to be counted: with the counter and the running count it makes the
    // three keys expected at the end.
    store.setInt(busline::keys::TotalCash, 77);

    busline::applyLevelProgress(store, c.series, c.level);

    EXPECT_EQ(store.getInt(counter), c.counterAfter);
    EXPECT_EQ(store.getInt(running), c.runningAfter);
    EXPECT_EQ(store.values().size(), 3u);  // no other key is touched
}

// To read a row, take SnowAboveCounter: counter 2, running count 2, level 6 gives 3 and 3, not 7.
// In NightLastLevelAtTheTop the increment wraps 2147483647 to the lowest value and taking it back
// wraps it up again, so the count ends where it began. The lowest value is written as -2147483647
// - 1 because 2147483648 does not fit a 32-bit int. Labels have to be unique and made of letters,
// digits or underscores, since GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressRule,
                         ::testing::Values(
                             // The last level of a mode whose counter is already 9: the counter stays at 9; Day,
                             // Autumn and Snow keep the running-count increment, Night and parking take it back.
                             ProgressCase{"DayAtNine", LevelSeries::Day, 9, 5, 9, 9, 6},
                             ProgressCase{"AutumnAtNine", LevelSeries::Autumn, 9, 5, 9, 9, 6},
                             ProgressCase{"SnowAtNine", LevelSeries::Snow, 9, 5, 9, 9, 6},
                             ProgressCase{"NightAtNine", LevelSeries::Night, 9, 5, 9, 9, 5},
                             ProgressCase{"ParkingAtNine", LevelSeries::Parking, 9, 5, 9, 9, 5},
                             // Completing the newest open level opens the next one.
                             ProgressCase{"DayNewest", LevelSeries::Day, 3, 3, 3, 4, 4},
                             ProgressCase{"NightNewest", LevelSeries::Night, 3, 3, 3, 4, 4},
                             ProgressCase{"ParkingNewest", LevelSeries::Parking, 0, 0, 0, 1, 1},
                             // A level above the counter (a skip, or a preset) still moves it by one only.
                             ProgressCase{"SnowAboveCounter", LevelSeries::Snow, 2, 2, 6, 3, 3},
                             // Replays below the counter change nothing.
                             ProgressCase{"DayReplay", LevelSeries::Day, 6, 6, 3, 6, 6},
                             ProgressCase{"NightReplay", LevelSeries::Night, 9, 9, 8, 9, 9},
                             ProgressCase{"ParkingReplay", LevelSeries::Parking, 4, 4, 0, 4, 4},
                             // Saved values at the 32-bit ends wrap around instead of overflowing.
                             ProgressCase{"RunningCountAtTheTop", LevelSeries::Day, 3, 2147483647, 3, 4, -2147483647 - 1},
                             ProgressCase{"CounterAtTheTop", LevelSeries::Snow, 2147483647, 0, 2147483647, -2147483647 - 1, 1},
                             ProgressCase{"NightLastLevelAtTheTop", LevelSeries::Night, 9, 2147483647, 9, 9, 2147483647}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ProgressRuleKeys, EachSeriesUsesItsOwnCounterAndBeachWritesNothing) {
    EXPECT_STREQ(busline::counterKey(LevelSeries::Day), "DayLevelsCompleted");
    EXPECT_STREQ(busline::counterKey(LevelSeries::Autumn), "AutumnLevelsCompleted");
    EXPECT_STREQ(busline::counterKey(LevelSeries::Snow), "SnowLevelsCompleted");
    EXPECT_STREQ(busline::counterKey(LevelSeries::Night), "NightLevelsCompleted");
    EXPECT_STREQ(busline::counterKey(LevelSeries::Parking), "ParkingDayLevelsCompleted");
    EXPECT_STREQ(busline::runningCountKey(LevelSeries::Night), "LevelsCompleted");
    EXPECT_STREQ(busline::runningCountKey(LevelSeries::Parking), "ParkingLevelsCompleted");

    engine::Log log;
    engine::SavedStore store(log);
    // Level 0 equals the counter an empty store reads as, and 9 is the last level; neither may
    // create a key.
    busline::applyLevelProgress(store, LevelSeries::Beach, 0);
    busline::applyLevelProgress(store, LevelSeries::Beach, 9);
    EXPECT_TRUE(store.values().empty());  // only the first beach level is ever open

    // An empty store: the first level of a mode opens the second.
    busline::applyLevelProgress(store, LevelSeries::Day, 0);
    // Missing values read as 0, so level 0 counts as the newest open level and both values go from
    // 0 to 1.
    EXPECT_EQ(store.getInt("DayLevelsCompleted"), 1);
    EXPECT_EQ(store.getInt("LevelsCompleted"), 1);
}

TEST(ProgressRuleKeys, StoredModesMapToTheirSeries) {
    EXPECT_EQ(busline::seriesOfMode(0), LevelSeries::Day);
    EXPECT_EQ(busline::seriesOfMode(1), LevelSeries::Autumn);
    EXPECT_EQ(busline::seriesOfMode(2), LevelSeries::Snow);
    EXPECT_EQ(busline::seriesOfMode(3), LevelSeries::Night);
    EXPECT_EQ(busline::seriesOfMode(4), LevelSeries::Beach);
    // Modes 0 to 4 have a series; the numbers just outside that range give an empty optional
    // rather than a default series. Parking is not reached from any mode tried here.
    EXPECT_EQ(busline::seriesOfMode(5), std::nullopt);
    EXPECT_EQ(busline::seriesOfMode(-1), std::nullopt);
}

TEST(SavedKeyNames, BuiltKeysUsePlainDecimalIndices) {
    EXPECT_EQ(busline::keys::buyVehicle(0), "buyvehicle0");
    EXPECT_EQ(busline::keys::buyVehicle(10), "buyvehicle10");
    // Padding the index would look up a different key and lose sight of a saved purchase.
    EXPECT_NE(busline::keys::buyVehicle(10), "buyvehicle010");
    EXPECT_EQ(busline::keys::busPurchased(0), "Bus0Purchased");
    EXPECT_EQ(busline::keys::busPurchased(6), "Bus6Purchased");
    EXPECT_STREQ(busline::keys::Volume, "volume");
    // This key and the next differ only in the case of one letter, yet they are separate entries,
    // so the constants must not be merged.
    EXPECT_STREQ(busline::keys::Firsttime, "firsttime");
    EXPECT_STREQ(busline::keys::FirstTime, "FirstTime");
}

}  // namespace
