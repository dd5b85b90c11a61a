/*
 * Keeps the time left and the run flag of the level clock, and draws a given time on a label and a
 * bar. Nothing here counts down: the level code reaches the clock through level::levelClock and
 * passes seconds to UpdateLevelTimer. A time first becomes a Face of whole minutes and seconds,
 * then text, so the string is rebuilt only when the face changes.
 */
#include "world/time_manager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "level/level.h"

namespace busline {

namespace {

// The clock's "00" digits: at least two, zero-padded, the sign in front.
std::string twoDigits(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

// Nearest whole number, halves to the even neighbour (59.5 -> 60, 58.5 -> 58).
double roundHalfEven(double x) {
    double low = std::floor(x);
    double diff = x - low;
    if (diff > 0.5)
        return low + 1;
    if (diff < 0.5)
        return low;
    return std::fmod(low, 2.0) == 0 ? low : low + 1;
}

}  // namespace

void TimeManager::awake() {
    // Only a manager that finds `instance` empty registers; a later one leaves the first in place.
    if (!instance) {
        instance = this;
        level::levelClock.set(*this);
    }
}

void TimeManager::onDestroy() {
    level::levelClock.clear(*this);
}

void TimeManager::setRunning(bool running) {
    istimerstart = running;
}

void TimeManager::giveExtraTime(float seconds, const engine::Color& labelColour) {
    istimerstart = true;
    // The given seconds replace the time left; they are not added to it.
    totalTime = seconds;
    if (auto* label = timer.get())
        label->color = labelColour;
}

void TimeManager::start() {
    // Three to four minutes for a driving level.
    totalTime = static_cast<float>(engine::random().range(180, 240));
}

TimeManager::Face TimeManager::faceOf(float totalSeconds) {
    // Returns the blank default face. The size limit also keeps the minutes well inside the 64-bit
    // range for the cast below.
    if (!std::isfinite(totalSeconds) || std::fabs(totalSeconds) > 1e12f)
        return {};
    auto minutes = static_cast<std::int64_t>(std::floor(totalSeconds / 60.0f));
    double rest = static_cast<double>(std::fmod(totalSeconds, 60.0f));
    auto seconds = static_cast<std::int64_t>(roundHalfEven(rest));
    // Rounding can reach a full minute: 119.7 gives 1 minute and 59.7 seconds, which rounds to 60
    // and carries to "02:00" instead of "01:60".
    if (seconds == 60) {
        seconds = 0;
        minutes += 1;
    }
    return {false, minutes, seconds};
}

std::string TimeManager::text(const Face& face) {
    if (face.blank)
        return "00:00";
    return twoDigits(face.minutes) + ":" + twoDigits(face.seconds);
}

std::string TimeManager::formatClock(float totalSeconds) {
    return text(faceOf(totalSeconds));
}

void TimeManager::UpdateLevelTimer(float totalSeconds) {
    if (!std::isfinite(totalSeconds))
        engine::logWarning("TimeManager: UpdateLevelTimer got a non-finite time; the clock shows 00:00");
    if (auto* label = timer.get()) {
        // A default Face is blank, so without shownKnown_ a blank first time would match it and
        // leave the label empty instead of "00:00".
        if (const Face face = faceOf(totalSeconds); !shownKnown_ || face != shown_) {
            shown_ = face;
            shownText_ = text(face);
            shownKnown_ = true;
        }
        label->text = shownText_;
    }
    // A bar standing at 0.4 counts as low: compared at the bar's own precision, where the
    // widened 0.4f would lie just above the double 0.4.
    if (auto* bar = TimeSlider.get(); bar && bar->fillAmount() <= 0.4f)
        bar->color = engine::Color{1, 0, 0, 1};
    // Tests the totalTime field, not the argument, and only exact zero matches: -0.5 does not.
    if (totalTime == 0.0f) {
        totalTime = 0;
        level::setRemainingTime(10);
    }
}

void TimeManager::describe(engine::TypeBuilder<TimeManager>& t) {
    t.staticField("instance", &TimeManager::instance)
        .field("totalTime", &TimeManager::totalTime)
        .field("timer", &TimeManager::timer)
        .field("istimerstart", &TimeManager::istimerstart)
        .field("isSoundPlayed", &TimeManager::isSoundPlayed)
        .field("timeoutAudio", &TimeManager::timeoutAudio)
        .field("TimeSlider", &TimeManager::TimeSlider)
        .method("UpdateLevelTimer", &TimeManager::UpdateLevelTimer);
}

}  // namespace busline
