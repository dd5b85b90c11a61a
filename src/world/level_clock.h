#pragma once

#include "platform/core/engine.h"

namespace busline {

// What makes the level clock run: beside TimeManager, it counts `totalTime` down in
// scaled seconds while `istimerstart` is set in a driving level that is not paused
// (Level::paused), shows it through
// UpdateLevelTimer, fills the bar from the level's starting time, and at zero stops the
// clock and offers the extra minute (Level::offerExtraMinute), whose
// refusal leads to the failed panel.
class LevelClock : public engine::Behaviour {
public:
    // The time the bar counts down from: the clock's time when it first runs.
    float startingTime() const { return startingTime_; }

    void update() override;

    static void describe(engine::TypeBuilder<LevelClock>& t);

private:
    float startingTime_ = 0;
    bool started_ = false;
};

}  // namespace busline
