#include "platform/ui/button.h"

#include "level/level_fixture.h"
#include "state/dont_destry_on_load.h"
#include "state/loading.h"
#include "world/bus_collision_controller.h"
#include "world/car_rigid_body.h"

using namespace level_testing;
using busline::GameManager;
namespace keys = busline::keys;

namespace {

class LevelEndTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The cross-scene flags object the boot scene would have left behind.
        flags = &object("Flags").addComponent<busline::dontDestryOnLoad>();
    }
    Ref<busline::dontDestryOnLoad> flags;
};

// ---------------------------------------------------------------- driving level complete

struct ProgressCase {
    int mode;
    const char* counter;       // nullptr: the mode has none that the level end writes
    int levelsCompletedAfter;  // from 20
    int nextMode;              // -1: the level-complete panel stays
};

class LastLevelTest : public LevelEndTest, public testing::WithParamInterface<ProgressCase> {};

// The last level of each mode with its counter already at 9.
TEST_P(LastLevelTest, CompletingTheLastLevelKeepsTheCounterAtNineAndMovesSomeModesOn) {
    const ProgressCase c = GetParam();
    build();
    choose(0, c.mode, 9);
    if (c.counter)
        store().setInt(c.counter, 9);
    store().setInt(keys::LevelsCompleted, 20);
    store().setInt(keys::TotalCash, 30);
    startLevel();
    gm->LevelComplete();
    EXPECT_EQ(cash(), 230);
    EXPECT_EQ(gm->totalCashOnLevelComplete->text, "230");
    EXPECT_TRUE(kinematic(bus(0)));
    EXPECT_FALSE(active(gm->nextLevelButton));
    EXPECT_FALSE(active(gm->drvCamera));
    runFor(5.2);
    EXPECT_TRUE(gm->completebool);
    EXPECT_TRUE(active(gm->adssssss));
    if (c.counter) {
        EXPECT_EQ(store().getInt(c.counter), 9);
    }
    EXPECT_FALSE(store().hasKey(keys::BeachLevelsCompleted));
    EXPECT_EQ(store().getInt(keys::LevelsCompleted), c.levelsCompletedAfter);
    EXPECT_EQ(active(gm->modeCompleteScreen), c.nextMode >= 0);
    EXPECT_EQ(active(gm->levelCompletePanel), c.nextMode < 0);

    // 7.1 s after the sequence started the boot scene loads with the next mode stored.
    runFor(1.85);
    EXPECT_EQ(e().scenes().activeSceneIndex(), -1);
    runFor(0.1);
    if (c.nextMode >= 0) {
        EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
        EXPECT_EQ(store().getInt(keys::ModeToPlay), c.nextMode);
        EXPECT_TRUE(flags->comingFromGamePlayAfterCompletingMode);
    } else {
        EXPECT_EQ(e().scenes().activeSceneIndex(), -1);
        EXPECT_EQ(store().getInt(keys::ModeToPlay), c.mode);
        EXPECT_TRUE(active(gm->levelCompletePanel));
    }
}

INSTANTIATE_TEST_SUITE_P(EachMode, LastLevelTest,
                         testing::Values(ProgressCase{0, keys::DayLevelsCompleted, 21, 3},
                                         ProgressCase{1, keys::AutumnLevelsCompleted, 21, 2},
                                         ProgressCase{2, keys::SnowLevelsCompleted, 21, -1},
                                         ProgressCase{3, keys::NightLevelsCompleted, 20, 1}, ProgressCase{4, nullptr, 20, -1}));

TEST_F(LevelEndTest, AnEarlierLevelUnlocksTheNextOneAndTheLevelCompleteRewardIsFixed) {
    build();
    choose(0, 0, 5);
    store().setInt(keys::DayLevelsCompleted, 5);
    startLevel();
    gm->firstTriggerCube.at(5)->setActive(true);
    gm->LevelComplete();
    EXPECT_FALSE(active(gm->firstTriggerCube.at(5)));
    runFor(5.2);
    EXPECT_EQ(store().getInt(keys::DayLevelsCompleted), 6);
    EXPECT_EQ(store().getInt(keys::LevelsCompleted), 1);
    EXPECT_EQ(cash(), 200);
    // A driving level has no time reward: the double video pays 0, the 2x video pays the
    // doubled fixed part.
    gm->doubleCoinsOnRewardedAd();
    EXPECT_EQ(cash(), 200);
    gm->DoubleXRewardOnVedio();
    EXPECT_EQ(cash(), 300);
    EXPECT_EQ(GameManager::LevelFixedReward, 100);
}

// ---------------------------------------------------------------- parking

TEST_F(LevelEndTest, TheParkingRewardIsFiftyPlusSevenPerSecondAndTheMultipliersPayAgain) {
    build();
    choose(1, 0, 0, 4);
    store().setInt(keys::ParkingDayLevelsCompleted, 4);
    startLevel();
    frames(2);
    GameManager::RemainingTime = 10;
    gm->levelCompleteParking();
    frames(2);
    EXPECT_EQ(gm->levelTimeReward, 70);
    EXPECT_EQ(cash(), 120);
    EXPECT_EQ(gm->levelRewardText->text, "70");
    EXPECT_EQ(gm->LevelFixedRewardText->text, "50");
    EXPECT_EQ(gm->RemainingTimeText->text, "10s");
    EXPECT_FALSE(active(gm->parkingLevelCompleteCube.at(4)));
    EXPECT_TRUE(kinematic(parkingBus(0)));
    EXPECT_FALSE(vehicle(parkingBus(0)).canControl);
    runFor(10.3);
    EXPECT_TRUE(active(gm->levelCompletePanel));
    EXPECT_EQ(store().getInt(keys::ParkingDayLevelsCompleted), 5);
    EXPECT_EQ(store().getInt(keys::ParkingLevelsCompleted), 1);

    gm->DoubleXRewardOnVedio();
    EXPECT_EQ(gm->levelRewardText->text, "140");
    EXPECT_EQ(gm->LevelFixedRewardText->text, "100");
    EXPECT_EQ(cash(), 360);
    EXPECT_FALSE(active(gm->levelCompleteInnterPanel));
    // No guard: a second press multiplies again and pays again.
    gm->DoubleXRewardOnVedio();
    EXPECT_EQ(cash(), 360 + 280 + 200);
    gm->tripleCoinsOnRewardedAd();
    EXPECT_EQ(cash(), 840 + 280 * 3);
    EXPECT_EQ(gm->totalCashOnLevelComplete->text, std::to_string(840 + 280 * 3));
}

TEST_F(LevelEndTest, ParkingLivesHaveATenSecondGraceAndOnlyTheStepToZeroFails) {
    build();
    choose(1, 0, 0, 0);
    startLevel();
    frames(2);
    // Four knocks within ten seconds cost one life.
    for (int i = 0; i < 4; ++i) {
        gm->parkingCollision();
        runFor(2);
    }
    EXPECT_EQ(gm->lives, 3);
    runFor(2.5);
    // Three more, each after the grace: down to zero, which fails the level.
    gm->parkingCollision();
    EXPECT_EQ(gm->lives, 2);
    runFor(10.1);
    gm->parkingCollision();
    EXPECT_EQ(gm->lives, 1);
    EXPECT_EQ(gm->liveHeart->color, gm->heartHalfDim);
    EXPECT_EQ(gm->livesText->text, "1");
    runFor(10.1);
    gm->parkingCollision();
    EXPECT_EQ(gm->lives, 0);
    EXPECT_EQ(gm->liveHeart->color, gm->heartFullDim);
    EXPECT_TRUE(kinematic(parkingBus(0)));
    runFor(5.2);
    EXPECT_TRUE(active(gm->levelFailedPanel));
    EXPECT_TRUE(gm->failbool);
    EXPECT_TRUE(gm->isLevelFailed);
    // Lives go on below zero.
    runFor(5);
    gm->parkingCollision();
    EXPECT_EQ(gm->lives, -1);
    EXPECT_EQ(gm->livesText->text, "-1");
}

TEST_F(LevelEndTest, ASecondFailureWithinFiveSecondsRunsAlongsideTheFirst) {
    build();
    choose(0, 0, 6);
    startLevel();
    frames(2);
    gm->GameOver();
    runFor(1);
    gm->GameOver();
    const auto running = gm->runningSequences();
    EXPECT_GE(running, 2u);
    runFor(5.2);
    EXPECT_TRUE(gm->isLevelFailed);
    gm->GameOver();  // once failed, nothing more starts
    EXPECT_LT(gm->runningSequences(), running);
}

// ---------------------------------------------------------------- the extra minute

TEST_F(LevelEndTest, TheExtraMinuteFreezesTheBusThenGivesSixtySecondsBack) {
    build();
    choose(0, 0, 6);
    startLevel();
    frames(2);
    clock->istimerstart = true;
    gm->showExtraLifePanelFunction();
    EXPECT_FALSE(clock->istimerstart);
    EXPECT_TRUE(kinematic(bus(0)));
    EXPECT_FALSE(vehicle(bus(0)).canControl);
    EXPECT_TRUE(bus(0).transform().find("Level Complete Camera")->gameObject().activeSelf());
    EXPECT_FALSE(active(gm->levelFailed60SecondPanel));
    runFor(1.1);
    EXPECT_TRUE(active(gm->levelFailed60SecondPanel));

    gm->isLevelFailed = true;
    gm->lifeAfterLevelFailed();
    EXPECT_FLOAT_EQ(clock->totalTime, 60);
    EXPECT_TRUE(clock->istimerstart);
    EXPECT_EQ(clock->timer->color, gm->colorAfterGivenLife);
    EXPECT_FALSE(kinematic(bus(0)));
    EXPECT_TRUE(vehicle(bus(0)).canControl);
    EXPECT_FALSE(active(gm->levelFailed60SecondPanel));
    EXPECT_FALSE(bus(0).transform().find("Level Complete Camera")->gameObject().activeSelf());
    EXPECT_FALSE(gm->isLevelFailed);
}

TEST_F(LevelEndTest, RefusingTheExtraMinuteShowsTheFailedPanelAndTheParkingLevelGetsNone) {
    build();
    choose(0, 0, 6);
    startLevel();
    gm->noButtonAtExtraLifeFunction();
    frames(2);
    EXPECT_TRUE(active(gm->levelFailedPanel));
    EXPECT_TRUE(active(gm->adsLoadingScreen));
    runFor(0.2);
    EXPECT_FALSE(active(gm->adsLoadingScreen));

    store().setInt(keys::TypeToPlay, 1);
    clock->totalTime = 5;
    gm->lifeAfterLevelFailed();
    EXPECT_FLOAT_EQ(clock->totalTime, 5);
}

// ---------------------------------------------------------------- leaving the level

TEST_F(LevelEndTest, TheEndButtonsSetTheirReasonAndOpenTheAdPanel) {
    build();
    choose(0, 1, 3);
    startLevel();
    gm->next();
    EXPECT_TRUE(gm->nextbool);
    EXPECT_TRUE(active(gm->adssssss));
    gm->restart();
    gm->home();
    EXPECT_TRUE(gm->restartbool && gm->homebool);

    gm->onNextLevelButtonClick();
    EXPECT_EQ(store().getInt(keys::LevelToPlay), 4);
    store().setInt(keys::TypeToPlay, 1);
    gm->onNextLevelButtonClick();
    EXPECT_EQ(store().getInt(keys::ParkingLevelToPlay), 1);

    gm->sendMessageToMainScreen(1);
    EXPECT_TRUE(flags->comingFromGamePlay);
    gm->sendMessageToMainScreen(0);
    EXPECT_FALSE(flags->comingFromGamePlay);
    EXPECT_EQ(store().getInt(keys::ScreenToOpenOnMainScreen), 0);
}

TEST_F(LevelEndTest, TheModeCompletedScreenPicksTheModeByTheRunningCount) {
    struct Case {
        int levelsCompleted, mode;
    };
    for (Case c : {Case{9, 1}, Case{19, 2}, Case{29, 3}, Case{12, 0}}) {
        SCOPED_TRACE(c.levelsCompleted);
        build();
        choose(0, 0, 9);
        store().setInt(keys::LevelsCompleted, c.levelsCompleted);
        startLevel();
        gm->hideNextLevelButton();
        EXPECT_TRUE(active(gm->modeCompleteScreen));
        runFor(2.1);
        EXPECT_EQ(store().getInt(keys::ModeToPlay), c.mode);
        EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
        e().scenes().loadNow(2);
    }
}

// ---------------------------------------------------------------- paid refuelling

TEST_F(LevelEndTest, RefuellingPaysTheQuotedPriceOrWarnsForOneSecond) {
    struct Case {
        bool quoted;
        int price, balance;
        bool paid;
        int balanceAfter;
    };
    const Case cases[] = {
        {true, 150, 200, true, 50},
        {true, 150, 149, false, 149},
        {false, 0, 500, false, 500},  // no price quoted yet
        {true, -60, 0, true, 60},     // a capacity below 100 pays the player
    };
    build();
    choose(0, 0, 6);
    startLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        busline::paidStops().fuelQuoted = c.quoted;
        busline::paidStops().fuelPrice = c.price;
        busline::paidStops().refillPaid = false;
        store().setInt(keys::TotalCash, c.balance);
        gm->RefillBtnClick();
        EXPECT_EQ(cash(), c.balanceAfter);
        EXPECT_EQ(busline::paidStops().refillPaid, c.paid);
        EXPECT_EQ(active(gm->wariningPAnnal), !c.paid);
        runFor(1.1);
        EXPECT_FALSE(active(gm->wariningPAnnal));
    }
}

// Skipping counts as completing the level for its mode's progress, then loads the next.
TEST_F(LevelEndTest, SkippingALevelAdvancesProgressAndAsksForTheDrivingScene) {
    build();
    auto& screen = object("Loading", root.get()).addComponent<busline::loading>();
    choose(0, 3, 4);
    store().setInt(keys::NightLevelsCompleted, 4);
    startLevel();
    ASSERT_EQ(busline::loading::instance.get(), &screen);
    gm->SkipLevel();
    EXPECT_EQ(store().getInt(keys::NightLevelsCompleted), 5);
    EXPECT_EQ(store().getInt(keys::LevelsCompleted), 1);
    EXPECT_EQ(store().getInt(keys::LevelToPlay), 5);
    EXPECT_GT(screen.runningSequences(), 0u);

    // The beach has no counter to advance and nothing is loaded.
    store().setInt(keys::ModeToPlay, 4);
    screen.stopAllSequences();
    gm->SkipLevel();
    EXPECT_EQ(store().getInt(keys::LevelToPlay), 5);
    EXPECT_EQ(screen.runningSequences(), 0u);
    EXPECT_FALSE(store().hasKey(keys::BeachLevelsCompleted));
}

// A skip on the last level of a mode has no next level to load: it ends where finishing
// that level ends, without paying the level's reward, and never stores an index past 9.
TEST_F(LevelEndTest, SkippingTheLastLevelEndsAsFinishingItDoes) {
    struct Case {
        int mode;
        const char* counter;
        int nextMode;  // -1: the complete panel stays
    };
    const Case cases[] = {{0, keys::DayLevelsCompleted, 3},
                          {3, keys::NightLevelsCompleted, 1},
                          {1, keys::AutumnLevelsCompleted, 2},
                          {2, keys::SnowLevelsCompleted, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        store().deleteAll();
        build();
        auto& screen = object("Loading", root.get()).addComponent<busline::loading>();
        choose(0, c.mode, 9);
        store().setInt(c.counter, 9);
        store().setInt(keys::TotalCash, 40);
        startLevel();
        gm->GameOver();
        runFor(5.1);
        ASSERT_TRUE(active(gm->levelFailedPanel));

        gm->SkipLevel();
        EXPECT_EQ(store().getInt(keys::LevelToPlay), 9);
        EXPECT_EQ(store().getInt(c.counter), 9);
        EXPECT_EQ(screen.runningSequences(), 0u);
        EXPECT_EQ(cash(), 40);
        EXPECT_FALSE(active(gm->levelFailedPanel));
        EXPECT_FALSE(active(gm->nextLevelButton));
        EXPECT_EQ(active(gm->levelCompletePanel), c.nextMode < 0);
        EXPECT_EQ(active(gm->modeCompleteScreen), c.nextMode >= 0);
        runFor(2.1);
        if (c.nextMode >= 0) {
            EXPECT_EQ(e().scenes().activeSceneIndex(), 0);
            EXPECT_EQ(store().getInt(keys::ModeToPlay), c.nextMode);
            EXPECT_TRUE(flags->comingFromGamePlayAfterCompletingMode);
            flags->comingFromGamePlayAfterCompletingMode = false;
        } else {
            // No scene was loaded: the level and its panel are still there.
            ASSERT_TRUE(gm.get());
            EXPECT_TRUE(active(gm->levelCompletePanel));
            EXPECT_EQ(gm->totalCashOnLevelComplete->text, "40");
        }
        EXPECT_EQ(store().getInt(keys::LevelToPlay), 9);
    }
}

// In a parking level the skip moves on within the parking series and the parking scene,
// whatever mode is stored; its last level ends on the complete panel.
TEST_F(LevelEndTest, SkippingAParkingLevelStaysInTheParkingSeries) {
    build();
    object("Loading", root.get()).addComponent<busline::loading>();
    choose(1, 0, 4, 4);
    store().setInt(keys::ParkingDayLevelsCompleted, 4);
    store().setInt(keys::DayLevelsCompleted, 4);
    startLevel();
    gm->SkipLevel();
    EXPECT_EQ(store().getInt(keys::ParkingDayLevelsCompleted), 5);
    EXPECT_EQ(store().getInt(keys::ParkingLevelsCompleted), 1);
    EXPECT_EQ(store().getInt(keys::ParkingLevelToPlay), 5);
    EXPECT_EQ(store().getInt(keys::DayLevelsCompleted), 4);
    EXPECT_EQ(store().getInt(keys::LevelToPlay), 4);
    runFor(3);
    EXPECT_EQ(e().scenes().activeSceneIndex(), 3);

    build();
    choose(1, 0, 4, 9);
    store().setInt(keys::ParkingDayLevelsCompleted, 9);
    startLevel();
    gm->SkipLevel();
    EXPECT_EQ(store().getInt(keys::ParkingLevelToPlay), 9);
    EXPECT_EQ(store().getInt(keys::ParkingDayLevelsCompleted), 9);
    EXPECT_TRUE(active(gm->levelCompletePanel));
    EXPECT_FALSE(active(gm->nextLevelButton));
    runFor(3);
    // No scene was loaded: the level and its panel are still there.
    ASSERT_TRUE(gm.get());
    EXPECT_TRUE(active(gm->levelCompletePanel));
    EXPECT_FALSE(active(gm->modeCompleteScreen));
}

// The next-level step stops at the last level of either series.
TEST_F(LevelEndTest, TheNextLevelStepNeverPassesTheLastLevel) {
    struct Case {
        int type, index, after;
    };
    const Case cases[] = {{0, 8, 9}, {0, 9, 9}, {0, 2147483647, 2147483647}, {1, 8, 9}, {1, 9, 9}};
    build();
    choose(0, 0, 0);
    startLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.index);
        const char* key = c.type == 0 ? keys::LevelToPlay : keys::ParkingLevelToPlay;
        store().setInt(keys::TypeToPlay, c.type);
        store().setInt(key, c.index);
        gm->onNextLevelButtonClick();
        EXPECT_EQ(store().getInt(key), c.after);
    }
}

}  // namespace
