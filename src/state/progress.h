#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/saved_store.h"

#include "state/saved_keys.h"

namespace busline {

// A series of levels with its own unlock counter: the driving modes, and parking.
enum class LevelSeries : std::int32_t { Day = 0, Autumn = 1, Snow = 2, Night = 3, Beach = 4, Parking = 5 };

// The driving series of a stored mode (0..4); other values give nothing.
std::optional<LevelSeries> seriesOfMode(std::int32_t mode);

// The unlock counter of a series ("DayLevelsCompleted", ..., "ParkingDayLevelsCompleted");
// Beach has "BeachLevelsCompleted", which the level end never advances.
const char* counterKey(LevelSeries series);
// The running count ("LevelsCompleted", or "ParkingLevelsCompleted" for parking).
const char* runningCountKey(LevelSeries series);

// The progress rule, applied when level `completedLevel` of `series` is completed (and
// when it is skipped). With K the series' counter:
//  - L >= K: the running count goes up by 1, then K goes up by 1;
//  - and if L is the last level (9): K goes back down by 1 so it never passes 9; Night
//    and parking also take the running count back, Day, Autumn and Snow keep it;
//  - replaying a level below K changes nothing.
// Beach changes no key (its counter is never written).
void applyLevelProgress(engine::SavedStore& store, LevelSeries series, std::int32_t completedLevel);

}  // namespace busline
