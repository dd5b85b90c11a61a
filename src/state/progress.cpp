/*
 * Keeps two saved integers per series, an unlock counter and a running count, and moves them when
 * a level ends. The key lookups are pure choices; applyLevelProgress reads and writes the store it
 * is given, so the current counter decides whether a completion counts at all.
 */
#include "state/progress.h"

namespace busline {

std::optional<LevelSeries> seriesOfMode(std::int32_t mode) {
    // The check comes before the cast because 5 is a valid LevelSeries (Parking) but not a driving
    // mode.
    if (mode < 0 || mode > 4)
        return std::nullopt;
    return static_cast<LevelSeries>(mode);
}

const char* counterKey(LevelSeries series) {
    switch (series) {
        case LevelSeries::Day:
            return keys::DayLevelsCompleted;
        case LevelSeries::Autumn:
            return keys::AutumnLevelsCompleted;
        case LevelSeries::Snow:
            return keys::SnowLevelsCompleted;
        case LevelSeries::Night:
            return keys::NightLevelsCompleted;
        case LevelSeries::Beach:
            return keys::BeachLevelsCompleted;
        case LevelSeries::Parking:
            return keys::ParkingDayLevelsCompleted;
    }
    return keys::DayLevelsCompleted;
}

const char* runningCountKey(LevelSeries series) {
    return series == LevelSeries::Parking ? keys::ParkingLevelsCompleted : keys::LevelsCompleted;
}

void applyLevelProgress(engine::SavedStore& store, LevelSeries series, std::int32_t completedLevel) {
    // Beach levels never advance a counter: only the first beach level is ever open.
    if (series == LevelSeries::Beach)
        return;
    const char* counter = counterKey(series);
    const char* running = runningCountKey(series);
    if (completedLevel < store.getInt(counter))
        return;  // a replay below the counter
    // Saved values near the 32-bit ends wrap rather than overflow.
    auto raise = [&store](const char* key, std::int32_t by) { store.setInt(key, engine::wrappingAdd(store.getInt(key), by)); };
    raise(running, 1);
    raise(counter, 1);
    // Night with counter 9 and running count 12: both rise to 10 and 13, then drop to 9 and 12, so
    // finishing level 9 again leaves them unchanged.
    if (completedLevel == kLastLevelIndex) {
        raise(counter, -1);
        if (series == LevelSeries::Night || series == LevelSeries::Parking)
            raise(running, -1);
    }
}

}  // namespace busline
