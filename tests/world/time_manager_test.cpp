#include <cmath>

#include "level/level_fixture.h"

using namespace level_testing;
using busline::GameManager;
using busline::TimeManager;

namespace {

class TimeManagerTest : public LevelTest {
protected:
    TimeManager& makeClock() {
        GameObject& g = object("Clock");
        auto& c = g.addComponent<TimeManager>();
        c.timer = &object("label").addComponent<engine::Text>();
        c.TimeSlider = &object("bar").addComponent<engine::Image>();
        return c;
    }
};

TEST_F(TimeManagerTest, SecondsBecomeMinutesAndTwoDigitSecondsWithHalvesToEven) {
    struct Case {
        float seconds;
        const char* shown;
    };
    const Case cases[] = {{0, "00:00"},    {59.4f, "00:59"},  {59.5f, "01:00"}, {58.5f, "00:58"},  {0.5f, "00:00"},
                          {1.5f, "00:02"}, {125.4f, "02:05"}, {6000, "100:00"}, {239.6f, "04:00"}, {61, "01:01"}};
    TimeManager& clock = makeClock();
    clock.totalTime = 100;
    for (const Case& c : cases) {
        clock.UpdateLevelTimer(c.seconds);
        EXPECT_EQ(clock.timer->text, c.shown) << c.seconds;
    }
}

// The label is written on every call: text put there by anything else is replaced even
// while the clock shows the same second, and a clock gone blank shows zeros.
TEST_F(TimeManagerTest, EveryCallWritesTheLabelWhateverWasPutThere) {
    TimeManager& clock = makeClock();
    clock.totalTime = 100;
    struct Case {
        float seconds;
        const char* shown;
    };
    const float nan = std::nanf("");
    for (Case c : {Case{61, "01:01"}, Case{61.2f, "01:01"}, Case{nan, "00:00"}, Case{0.2f, "00:00"}, Case{61, "01:01"}}) {
        clock.timer->text = "stale";
        clock.UpdateLevelTimer(c.seconds);
        EXPECT_EQ(clock.timer->text, c.shown) << c.seconds;
    }
}

TEST_F(TimeManagerTest, TheBarTurnsRedAtFortyPercentOrLess) {
    TimeManager& clock = makeClock();
    clock.totalTime = 100;
    clock.TimeSlider->color = engine::Color::white();
    clock.TimeSlider->setFillAmount(0.41f);
    clock.UpdateLevelTimer(50);
    EXPECT_EQ(clock.TimeSlider->color, engine::Color::white());
    clock.TimeSlider->setFillAmount(0.4f);
    clock.UpdateLevelTimer(50);
    EXPECT_EQ(clock.TimeSlider->color, (engine::Color{1, 0, 0, 1}));
}

// The credit follows the clock's own field, whatever time the call is asked to show.
TEST_F(TimeManagerTest, AClockAtExactlyZeroCreditsTenSecondsToTheParkingReward) {
    TimeManager& clock = makeClock();
    GameManager::RemainingTime = 3;
    clock.totalTime = 0.01f;
    clock.UpdateLevelTimer(0);
    EXPECT_EQ(GameManager::RemainingTime, 3);
    clock.totalTime = 0;
    clock.UpdateLevelTimer(75);
    EXPECT_EQ(GameManager::RemainingTime, 10);
    EXPECT_EQ(clock.timer->text, "01:15");
}

TEST_F(TimeManagerTest, TheFirstClockRegistersAndADrivingLevelGetsThreeToFourMinutes) {
    TimeManager& first = makeClock();
    TimeManager& second = makeClock();
    EXPECT_EQ(TimeManager::instance.get(), &first);
    frames(1);
    for (TimeManager* c : {&first, &second}) {
        EXPECT_GE(c->totalTime, 180);
        EXPECT_LE(c->totalTime, 239);
        EXPECT_EQ(c->totalTime, static_cast<float>(static_cast<int>(c->totalTime)));
    }
    // A reloaded scene brings a new clock, which registers because the old one is gone.
    e().scenes().loadNow(2);
    TimeManager& next = makeClock();
    EXPECT_EQ(TimeManager::instance.get(), &next);
}

}  // namespace
