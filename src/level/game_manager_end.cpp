// Level end: both complete sequences, the move to the next mode, failure, parking lives,
// the extra minute, the reward multipliers, leaving the level, rate-us and paid refuelling.
//   driving level complete   LevelComplete, levelComplete, moveToNextMode
//   parking level complete   levelCompleteParking, ParkinglevelComplete
//   failure and lives        GameOver, levelFailed, parkingCollision(Management)
//   the extra minute         showExtraLifePanel, lifeAfterLevelFailed, noButtonAtExtraLife
//   reward multipliers       the double/triple/quadruple coins and the xN reward videos
//   leaving the level        next, restart, home, next level, mode completed, SkipLevel
//   rate-us and links        the rate-us buttons, linkOpener
//   paid refuelling          RefillBtnClick (the paid-stops record), the coins warning
//   generic panel buttons    openPanel, closePanel, playbuttonclick
#include <cstdint>
#include <string>

#include "platform/components/rigidbody.h"
#include "platform/core/scene_manager.h"
#include "platform/services/application.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

#include "level/game_manager.h"
#include "state/coins.h"
#include "state/dont_destry_on_load.h"
#include "state/game_helpers.h"
#include "state/loading.h"
#include "state/progress.h"
#include "state/scene_switch_manager.h"

namespace busline {

namespace {

// Coin arithmetic wraps like the 32-bit counters it models rather than overflowing.
std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(v);
}

// The mode the game moves on to after the last level of `mode`: Day, Night, Autumn,
// Snow. -1 when there is none (Snow and Beach end on the complete panel).
int modeAfter(int mode) {
    switch (mode) {
        case static_cast<int>(Mode::Day):
            return static_cast<int>(Mode::Night);
        case static_cast<int>(Mode::Night):
            return static_cast<int>(Mode::Autumn);
        case static_cast<int>(Mode::Autumn):
            return static_cast<int>(Mode::Snow);
        default:
            return -1;
    }
}

void setKinematic(engine::GameObject& bus, bool kinematic) {
    if (auto* body = bus.getComponent<engine::Rigidbody>())
        body->isKinematic = kinematic;
}

void markModeCompleted() {
    if (auto* flags = dontDestryOnLoad::instance.get())
        flags->comingFromGamePlayAfterCompletingMode = true;
    else
        engine::logWarning("GameManager: no cross-scene flags object to mark the mode as completed");
}

void loadScene(int buildIndex) {
    engine::Engine::current().scenes().loadScene(buildIndex);
}

}  // namespace

std::int32_t GameManager::addCash(std::int64_t amount) {
    const std::int32_t balance = addCoins(amount);
    refreshCoinLabels();
    return balance;
}

// ---------------------------------------------------------------- driving level complete

void GameManager::LevelComplete() {
    hide(drvcanvas);
    startSequence(levelComplete(), "levelComplete");
}

engine::Sequence GameManager::levelComplete() {
    setLevelTimerRunning(false);
    setText(totalCashOnLevelComplete, std::to_string(addCash(200)));
    const int level = levelIndex();
    if (level == 2 || level == 5 || level == 8)
        hide(pickSaved(firstTriggerCube, keys::LevelToPlay, "firstTriggerCube"));
    setKinematic(drivingBus(), true);
    stopCarSound();
    play(greatTurn);
    hide(drvControls);
    hide(drvCamera);
    if (level == kLastLevelIndex)
        hide(nextLevelButton);
    co_await engine::seconds(5);
    completebool = true;
    show(adssssss);
    co_await engine::seconds(0.1);
    show(levelCompletePanel);
    TimeManage(1);

    const int mode = storedMode();
    if (mode >= static_cast<int>(Mode::Day) && mode <= static_cast<int>(Mode::Night))
        applyLevelProgress(engine::store(), static_cast<LevelSeries>(mode), levelIndex());

    if (levelIndex() != kLastLevelIndex)
        co_return;
    if (const int nextMode = modeAfter(mode); nextMode >= 0)
        co_await moveToNextMode(nextMode);
}

engine::Sequence GameManager::moveToNextMode(int nextMode) {
    TimeManage(1);
    hide(levelCompletePanel);
    show(modeCompleteScreen);
    co_await engine::seconds(2);
    hide(modeCompleteScreen);
    markModeCompleted();
    engine::store().setInt(keys::ModeToPlay, nextMode);
    loadScene(scenes::Boot);
}

// ---------------------------------------------------------------- parking level complete

void GameManager::levelCompleteParking() {
    startSequence(ParkinglevelComplete(), "ParkinglevelComplete");
}

engine::Sequence GameManager::ParkinglevelComplete() {
    co_await engine::nextFrame();
    setLevelTimerRunning(false);
    setText(LevelFixedRewardText, std::to_string(LevelFixedReward));
    setText(RemainingTimeText, std::to_string(RemainingTime) + "s");
    levelTimeReward = wrap(static_cast<std::int64_t>(RemainingTime) * 7);
    setText(levelRewardText, std::to_string(levelTimeReward));
    setText(totalCashOnLevelComplete,
            std::to_string(addCash(wrap(static_cast<std::int64_t>(levelTimeReward) + LevelFixedReward))));
    hide(pickSaved(parkingLevelCompleteCube, keys::ParkingLevelToPlay, "parkingLevelCompleteCube"));
    hide(parkingLevelCompleteSlot);
    freezeBus(currentLevelBus());
    stopCarSound();
    play(childerenYay);
    hide(drvControls);
    hide(drvCamera);
    setChildActive(CurrentBus, "particles", true);
    setChildActive(CurrentBus, "Bus Side Camera", true);
    if (parkingIndex() == kLastLevelIndex)
        hide(nextLevelButton);
    co_await engine::seconds(10);
    completebool = true;
    show(adssssss);
    co_await engine::seconds(0.2);
    show(levelCompletePanel);
    TimeManage(1);
    applyLevelProgress(engine::store(), LevelSeries::Parking, parkingIndex());
}

// ---------------------------------------------------------------- failure and lives

void GameManager::GameOver() {
    startSequence(levelFailed(), "levelFailed");
}

engine::Sequence GameManager::levelFailed() {
    // Set only at the end, so a second failure within the five seconds runs alongside.
    if (isLevelFailed)
        co_return;
    setLevelTimerRunning(false);
    stop(busReverseSound);
    freezeBus(currentLevelBus());
    setChildActive(CurrentBus, "Level Fail Camera", true);
    hide(drvControls);
    hide(drvCamera);
    co_await engine::seconds(3);
    stopCarSound();
    failbool = true;
    show(adssssss);
    co_await engine::seconds(2);
    show(levelFailedPanel);
    isLevelFailed = true;
    TimeManage(1);
    stop(busReverseSound);
}

void GameManager::parkingCollision() {
    startSequence(parkingCollisionManagement(), "parkingCollisionManagement");
}

engine::Sequence GameManager::parkingCollisionManagement() {
    // A knock during the grace period costs nothing.
    if (isCollided)
        co_return;
    lives -= 1;
    if (engine::Engine::current().system<engine::Device>())
        engine::device::vibrate();
    play(carcolliision);
    setText(livesText, std::to_string(lives));
    if (lives == 1)
        if (auto* heart = liveHeart.get())
            heart->color = heartHalfDim;
    // Only the step to exactly zero fails the level; later knocks count on below zero.
    if (lives == 0) {
        if (auto* heart = liveHeart.get())
            heart->color = heartFullDim;
        startSequence(levelFailed(), "levelFailed");
    }
    isCollided = true;
    co_await engine::seconds(10);
    isCollided = false;
}

// ---------------------------------------------------------------- the extra minute

void GameManager::showExtraLifePanelFunction() {
    startSequence(showExtraLifePanel(), "showExtraLifePanel");
}

engine::Sequence GameManager::showExtraLifePanel() {
    setLevelTimerRunning(false);
    freezeBus(drivingBus());
    stopCarSound();
    hide(drvControls);
    hide(drvCamera);
    setChildActive(CurrentBus, "Level Complete Camera", true);
    co_await engine::seconds(1);
    show(levelFailed60SecondPanel);
}

void GameManager::lifeAfterLevelFailed() {
    if (isParking())
        return;
    if (Clock* clock = level::levelClock.get()) {
        clock->giveExtraTime(60, colorAfterGivenLife);
    } else {
        engine::logWarning("GameManager: no level clock to give the extra minute to");
    }
    releaseBus(drivingBus());
    playCarSounds();
    show(drvControls);
    show(drvCamera);
    setChildActive(CurrentBus, "Level Complete Camera", false);
    hide(levelFailed60SecondPanel);
    isLevelFailed = false;
}

void GameManager::noButtonAtExtraLifeFunction() {
    startSequence(noButtonAtExtraLife(), "noButtonAtExtraLife");
}

engine::Sequence GameManager::noButtonAtExtraLife() {
    co_await engine::nextFrame();
    show(adsLoadingScreen);
    show(adsText);
    hide(levelFailed60SecondPanel);
    show(levelFailedPanel);
    stop(busReverseSound);
    co_await engine::seconds(0.1);
    hide(adsLoadingScreen);
}

// ---------------------------------------------------------------- reward multipliers

namespace {

// No guard of their own: a second press multiplies and pays again.
void payTimes(GameManager& gm, int factor) {
    std::int32_t balance = GameManager::addCash(wrap(static_cast<std::int64_t>(gm.levelTimeReward) * factor));
    setText(gm.totalCashOnLevelComplete, std::to_string(balance));
    hide(gm.multipliersPanel);
}

void multiplyReward(GameManager& gm, int factor) {
    gm.levelTimeReward = wrap(static_cast<std::int64_t>(gm.levelTimeReward) * factor);
    setText(gm.levelRewardText, std::to_string(gm.levelTimeReward));
    GameManager::LevelFixedReward = wrap(static_cast<std::int64_t>(GameManager::LevelFixedReward) * factor);
    setText(gm.LevelFixedRewardText, std::to_string(GameManager::LevelFixedReward));
    std::int32_t balance =
        GameManager::addCash(wrap(static_cast<std::int64_t>(gm.levelTimeReward) + GameManager::LevelFixedReward));
    setText(gm.totalCashOnLevelComplete, std::to_string(balance));
}

}  // namespace

void GameManager::doubleCoinsOnRewardedAd() {
    payTimes(*this, 2);
}

void GameManager::tripleCoinsOnRewardedAd() {
    payTimes(*this, 3);
}

void GameManager::quadrupleCoinsOnRewardedAd() {
    payTimes(*this, 4);
}

void GameManager::DoubleXRewardOnVedio() {
    multiplyReward(*this, 2);
    hide(levelCompleteInnterPanel);
}

void GameManager::TrippleXRewardOnVedio() {
    multiplyReward(*this, 3);
}

void GameManager::FourXRewardOnVedio() {
    multiplyReward(*this, 4);
}

void GameManager::DisableXRewardButton() {
    if (auto* button = CurrentXRewardButton.get())
        button->interactable = false;
}

// ---------------------------------------------------------------- leaving the level

void GameManager::next() {
    play(buttonclick);
    nextbool = true;
    show(adssssss);
}

void GameManager::restart() {
    play(buttonclick);
    restartbool = true;
    show(adssssss);
}

void GameManager::home() {
    play(buttonclick);
    homebool = true;
    show(adssssss);
}

void GameManager::onNextLevelButtonClick() {
    // The last level of a series has no next one: the index stays where a level is.
    const char* key = isParking() ? keys::ParkingLevelToPlay : keys::LevelToPlay;
    if (const std::int32_t index = stored(key); index < kLastLevelIndex)
        engine::store().setInt(key, index + 1);
    else
        engine::logWarning(std::string("GameManager: \"") + key + "\" holds " + std::to_string(index) +
                           ", the last level or past it; there is no next level to move to");
    play(buttonclick);
}

void GameManager::hideNextLevelButton() {
    const int level = levelIndex();
    if (level == 9 || level == 19 || level == 29 || level == 39)
        startSequence(modeCompleted(), "modeCompleted");
    play(buttonclick);
}

engine::Sequence GameManager::modeCompleted() {
    hide(levelCompletePanel);
    show(modeCompleteScreen);
    co_await engine::seconds(2);
    hide(modeCompleteScreen);
    markModeCompleted();
    switch (stored(keys::LevelsCompleted)) {
        case 9:
            engine::store().setInt(keys::ModeToPlay, 1);
            break;
        case 19:
            engine::store().setInt(keys::ModeToPlay, 2);
            break;
        case 29:
            engine::store().setInt(keys::ModeToPlay, 3);
            break;
        default:
            break;
    }
    loadScene(scenes::Boot);
}

void GameManager::onSelectModeButtonClick() {
    loadScene(scenes::Menu);
}

void GameManager::sendMessageToMainScreen(int n) {
    engine::store().setInt(keys::ScreenToOpenOnMainScreen, n);
    const int screen = stored(keys::ScreenToOpenOnMainScreen);
    if (screen != 0 && screen != 1)
        return;
    if (auto* flags = dontDestryOnLoad::instance.get())
        flags->comingFromGamePlay = screen == 1;
    else
        engine::logWarning("GameManager: no cross-scene flags object for the menu's opening screen");
}

// The skip counts as completing the level for its series, then plays the next level:
// the driving series of the stored mode (Day to Night; the beach has no skip) in the
// driving scene, or, in a parking level, the parking series in the parking scene.
void GameManager::SkipLevel() {
    const bool parking = isParking();
    const int mode = storedMode();
    if (parking || (mode >= static_cast<int>(Mode::Day) && mode <= static_cast<int>(Mode::Night))) {
        const LevelSeries series = parking ? LevelSeries::Parking : static_cast<LevelSeries>(mode);
        const std::int32_t level = parking ? parkingIndex() : levelIndex();
        applyLevelProgress(engine::store(), series, level);
        if (level >= kLastLevelIndex) {
            startSequence(skipLastLevel(), "skipLastLevel");
        } else {
            onNextLevelButtonClick();
            if (auto* screen = loading::instance.get())
                screen->load_screen(parking ? scenes::Parking : scenes::Driving);
            else
                engine::logWarning("GameManager: no loading screen to load the next level");
        }
    }
    play(buttonclick);
}

// The last level has no next one to skip to: the skip ends where finishing the level
// ends, on the complete panel without its next button, or, after the last Day, Night
// or Autumn level, with the move to the next mode. It pays no reward.
engine::Sequence GameManager::skipLastLevel() {
    hide(levelFailedPanel);
    hide(nextLevelButton);
    setText(totalCashOnLevelComplete, std::to_string(stored(keys::TotalCash)));
    show(levelCompletePanel);
    TimeManage(1);
    if (isParking())
        co_return;
    if (const int nextMode = modeAfter(storedMode()); nextMode >= 0)
        co_await moveToNextMode(nextMode);
}

// ---------------------------------------------------------------- rate-us and links

void GameManager::onRateUsYesButtonClick() {
    engine::application::openURL("https://play.google.com/store/apps/details?id=" + engine::application::identifier());
    engine::store().setInt(keys::RateUsButtonClicked, 1);
    hide(rateUsPanel);
}

void GameManager::onRateUsNoButtonClick() {
    hide(rateUsPanel);
}

void GameManager::showRatingPanel() {
    TimeManage(1);
}

void GameManager::linkOpener(std::string url) {
    engine::application::openURL(std::move(url));
    play(buttonclick);
}

// ---------------------------------------------------------------- paid refuelling

void GameManager::RefillBtnClick() {
    // A negative price passes the check and adds to the balance.
    PaidStops& stops = paidStops();
    if (stops.fuelQuoted && stored(keys::TotalCash) >= stops.fuelPrice) {
        addCash(-std::int64_t{stops.fuelPrice});
        stops.refillPaid = true;
        return;
    }
    startSequence(notEnoughCoinsWarning(), "notEnoughCoinsWarning");
}

engine::Sequence GameManager::notEnoughCoinsWarning() {
    show(wariningPAnnal);
    co_await engine::seconds(1);
    hide(wariningPAnnal);
}

// ---------------------------------------------------------------- generic panel buttons

void GameManager::openPanel(GameObjectRef panel) {
    show(panel);
}

void GameManager::closePanel(GameObjectRef panel) {
    hide(panel);
    play(buttonclick);
}

void GameManager::playbuttonclick() {
    play(buttonclick);
}

}  // namespace busline
