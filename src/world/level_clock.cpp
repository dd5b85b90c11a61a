/*
 * Each frame it lowers the shared TimeManager's remaining time while the clock runs, then passes
 * the result to the bar and to UpdateLevelTimer. Running out takes a separate path that returns
 * before the normal display.
 */
#include "world/level_clock.h"

#include "platform/ui/image.h"

#include "level/level.h"
#include "state/saved_keys.h"
#include "world/time_manager.h"

namespace busline {

void LevelClock::update() {
    TimeManager* clock = TimeManager::instance.get();
    // Parking levels show no clock and never run out of time.
    if (!clock || engine::store().getInt(keys::TypeToPlay) != static_cast<int>(LevelType::Driving))
        return;
    // A paused level keeps its time; resume lets it run on from there.
    Level* running = level::current();
    if (clock->istimerstart && !(running && running->paused())) {
        // The starting time is taken before the first subtraction, so the bar is measured against
        // the full amount.
        if (!started_) {
            started_ = true;
            startingTime_ = clock->totalTime;
        }
        clock->totalTime -= static_cast<float>(engine::time().deltaTime);
        // The flag is cleared before the offer, so later frames don't repeat it unless the clock
        // is started again.
        if (clock->totalTime <= 0) {
            clock->totalTime = 0;
            clock->istimerstart = false;
            if (auto* bar = clock->TimeSlider.get())
                bar->setFillAmount(0);
            clock->UpdateLevelTimer(0);
            if (running)
                running->offerExtraMinute();
            else
                engine::logWarning("LevelClock: time is up but there is no GameManager to offer the extra minute");
            return;
        }
    }
    // With 30 left of 120 the bar fills to 0.25; the last test avoids dividing by zero.
    if (auto* bar = clock->TimeSlider.get(); bar && started_ && startingTime_ > 0)
        bar->setFillAmount(clock->totalTime / startingTime_);
    clock->UpdateLevelTimer(clock->totalTime);
}

void LevelClock::describe(engine::TypeBuilder<LevelClock>&) {}

}  // namespace busline
