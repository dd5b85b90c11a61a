#pragma once

#include <cstdint>
#include <string>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include "level/level.h"

namespace busline {

// The state of the level clock of driving levels: the seconds left and the run flag that
// the level flow and the fuel pump switch. It also turns seconds into the clock label.
// The counting itself is LevelClock's (level_clock.h). The first clock to wake is the
// level's clock (level/level.h).
class TimeManager : public engine::Behaviour, public Clock {
public:
    static inline engine::Ref<TimeManager> instance;

    float totalTime = 0;
    engine::Ref<engine::Text> timer;
    bool istimerstart = false;
    bool isSoundPlayed = false;
    engine::Ref<engine::AudioSource> timeoutAudio;
    engine::Ref<engine::Image> TimeSlider;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void setRunning(bool running) override;
    void giveExtraTime(float seconds, const engine::Color& labelColour) override;

    // Minutes, a colon and two-digit seconds into `timer`; the bar turns red at 40 % or
    // less; a clock standing at exactly zero credits ten seconds to the parking reward.
    void UpdateLevelTimer(float totalSeconds);

    // "mm:ss" as UpdateLevelTimer writes it.
    static std::string formatClock(float totalSeconds);

    static void describe(engine::TypeBuilder<TimeManager>& t);

private:
    // What the clock shows: whole minutes and seconds, or a blank face ("00:00").
    struct Face {
        bool blank = true;
        std::int64_t minutes = 0;
        std::int64_t seconds = 0;
        friend bool operator==(const Face&, const Face&) = default;
    };
    static Face faceOf(float totalSeconds);
    static std::string text(const Face& face);

    // The label changes once a second: the face last written and its text are kept, and
    // the text is built again only for a new face.
    bool shownKnown_ = false;
    Face shown_;
    std::string shownText_;
};

}  // namespace busline
