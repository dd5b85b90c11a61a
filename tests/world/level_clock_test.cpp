#include <cmath>

#include "level/level_fixture.h"

using namespace level_testing;
namespace keys = busline::keys;

namespace {

class LevelClockTest : public LevelTest {
protected:
    // A driving level past its opening, with the clock at `seconds` and running.
    void drive(float seconds, int type = 0) {
        build();
        choose(type, 0, 6);
        startLevel();
        frames(2);
        clock->totalTime = seconds;
        clock->istimerstart = true;
    }
};

TEST_F(LevelClockTest, CountsDownInScaledSecondsOnlyWhileRunning) {
    drive(100);
    runFor(10);
    EXPECT_NEAR(clock->totalTime, 90, 0.05);
    EXPECT_EQ(clock->timer->text, "01:30");
    clock->istimerstart = false;
    runFor(5);
    EXPECT_NEAR(clock->totalTime, 90, 0.05);
    clock->istimerstart = true;
    e().time().timeScale = 0;
    runFor(5);
    EXPECT_NEAR(clock->totalTime, 90, 0.05);
    e().time().timeScale = 1;
    // The bar counts down from the time the clock first ran.
    runFor(40);
    EXPECT_NEAR(clock->TimeSlider->fillAmount(), 0.5, 0.01);
}

// The pause leaves the run flag set and time running (its ad panel needs it), yet the
// clock holds from the press until resume, settings opened over the pause included.
TEST_F(LevelClockTest, HoldsFromPauseToResume) {
    drive(100);
    runFor(10);
    gm->onPauseButtonClick();
    runFor(30);
    EXPECT_TRUE(gm->isPaused);
    EXPECT_TRUE(clock->istimerstart);
    EXPECT_NEAR(clock->totalTime, 90, 0.05);
    EXPECT_EQ(clock->timer->text, "01:30");
    gm->onSettingsClick();
    gm->backFromSettingsPanel();
    runFor(5);
    EXPECT_NEAR(clock->totalTime, 90, 0.05);

    gm->onResumeButtonClick();
    runFor(10);
    EXPECT_NEAR(clock->totalTime, 80, 0.05);
    // A pause longer than the time left does not run the clock out.
    gm->onPauseButtonClick();
    runFor(120);
    EXPECT_FALSE(active(gm->levelFailed60SecondPanel));
    EXPECT_NEAR(clock->totalTime, 80, 0.05);
}

TEST_F(LevelClockTest, AParkingLevelKeepsItsTime) {
    drive(100, 1);
    runFor(5);
    EXPECT_FLOAT_EQ(clock->totalTime, 100);
}

TEST_F(LevelClockTest, AtZeroTheClockStopsAndOffersTheExtraMinute) {
    drive(3);
    runFor(3.1);
    EXPECT_FLOAT_EQ(clock->totalTime, 0);
    EXPECT_FALSE(clock->istimerstart);
    EXPECT_EQ(clock->timer->text, "00:00");
    EXPECT_FLOAT_EQ(clock->TimeSlider->fillAmount(), 0);
    EXPECT_TRUE(kinematic(bus(0)));
    EXPECT_FALSE(active(gm->drvControls));
    runFor(1.1);
    EXPECT_TRUE(active(gm->levelFailed60SecondPanel));

    // Granted: a minute on the clock, running again, and the offer comes back at zero.
    gm->lifeAfterLevelFailed();
    runFor(30);
    EXPECT_NEAR(clock->totalTime, 30, 0.05);
    EXPECT_FALSE(active(gm->levelFailed60SecondPanel));
    runFor(31.2);
    EXPECT_TRUE(active(gm->levelFailed60SecondPanel));
    EXPECT_FALSE(clock->istimerstart);

    // Refused: the failed panel.
    gm->noButtonAtExtraLifeFunction();
    frames(2);
    EXPECT_TRUE(active(gm->levelFailedPanel));
    EXPECT_FALSE(active(gm->levelFailed60SecondPanel));
}

}  // namespace
