#include "menus/level_manager.h"

#include "platform/services/application.h"
#include "platform/ui/shine_effect.h"

#include "ads/ads_controller.h"
#include "menus/menu_rewards.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

using namespace menus;

namespace {

constexpr int kDrivingReturnModule = 2;
constexpr int kParkingReturnModule = 4;
// The list's animation that ends in a driving level's launch (Dumyfunlvl, bound in the scene).
constexpr const char* kListLaunchState = "lvlAnim";

sceneSwitchManager& menu() {
    return sceneSwitchManager::instance.deref();
}

}  // namespace

void LevelManager::awake() {
    if (!instance)
        instance = this;
}

void LevelManager::unlock(const Buttons& levels, const Buttons& overlays, std::int32_t counter, const char* list) {
    if (!overlays.empty() && overlays.size() < levels.size())
        engine::logWarning(std::string("LevelManager: ") + list + " has " + std::to_string(levels.size()) + " buttons but only " +
                           std::to_string(overlays.size()) + " lock overlays");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        engine::Button* button = levels[i].get();
        if (!button)
            continue;
        if (counter >= static_cast<std::int32_t>(i)) {
            button->interactable = true;
            if (i < overlays.size())
                setObjectActive(overlays[i], false);
        }
        // A counter past the last button leaves none shining.
        if (auto* shine = button->gameObject().getComponent<engine::ShineEffect>())
            shine->setEnabled(counter == static_cast<std::int32_t>(i));
    }
}

void LevelManager::onEnable() {
    // The garage hall stands behind every screen but this one.
    if (auto* garage = gaaregeon.get(); garage && garage->activeInHierarchy()) {
        garage->setActive(false);
        setActive(gaaregeprobss, false);
        hidGarage_ = true;
    }
    engine::time().timeScale = 1;

    const std::int32_t type = stored(keys::TypeToPlay);
    if (type == static_cast<std::int32_t>(LevelType::Driving)) {
        setActive(pickAt(levelsBasedOnModes, stored(keys::ModeToPlay), "levelsBasedOnModes", keySource(keys::ModeToPlay)), true);
        // Every list, not only the chosen mode's.
        unlock(dayLevels, dayLevelsPanelShower, stored(keys::DayLevelsCompleted), "dayLevels");
        unlock(autumnLevels, autumnLevelsPanelShower, stored(keys::AutumnLevelsCompleted), "autumnLevels");
        unlock(snowLevels, snowLevelsPanelShower, stored(keys::SnowLevelsCompleted), "snowLevels");
        unlock(nightLevels, nightLevelsPanelShower, stored(keys::NightLevelsCompleted), "nightLevels");
        unlock(BeachLevels, {}, stored(keys::BeachLevelsCompleted), "BeachLevels");
    } else if (type == static_cast<std::int32_t>(LevelType::Parking)) {
        setActive(pickAt(parkingLevelsBasedOnModes, 0, "parkingLevelsBasedOnModes"), true);
        unlock(parkingDayLevels, parkingDayLevelsPanelShower, stored(keys::ParkingDayLevelsCompleted), "parkingDayLevels");
    }
}

void LevelManager::onDisable() {
    // A launch the player left before the list's animation fired it is dropped: the
    // animator keeps its state while the list is off and would launch it, whatever the
    // player chose meanwhile, as soon as the list opened again.
    if (auto* animator = lvlcanvas.get(); animator && animator->isPlaying(kListLaunchState))
        animator->rebind();
    for (const auto& panel : levelsBasedOnModes) setActive(panel, false);
    for (const auto& panel : parkingLevelsBasedOnModes) setActive(panel, false);
    // The list has closed (its module went off): the hall it hid comes back for the
    // screen that follows. Not while the scene is unloading (the list's object is then
    // still in the hierarchy), nor when only this component is switched off.
    if (hidGarage_ && !gameObject().activeInHierarchy()) {
        hidGarage_ = false;
        setActive(gaaregeon, true);
        setActive(gaaregeprobss, true);
    }
}

void LevelManager::chooseDrivingLevel(int levelToPlay) {
    store(keys::LevelToPlay, levelToPlay);
    playClickSword();
    // The launch itself (Dumyfunlvl) follows the canvas animation.
    if (auto* animator = lvlcanvas.get())
        animator->play(kListLaunchState);
}

void LevelManager::OnLevelButtonClick(int levelToPlay) {
    if (auto* ads = AdsController::Instance.get()) {
        ads->hideAdMobBannerBottomLeft();
        ads->hideAdMobBannerBottomRight();
    }
    chooseDrivingLevel(levelToPlay);
}

void LevelManager::OnLevelButtonClickNight(int levelToPlay) {
    chooseDrivingLevel(levelToPlay);
}

void LevelManager::Dumyfunlvl() {
    // A driving launch after the player has chosen parking (the Get Ready window of a
    // launch they left is still up) would open a driving scene that has no parking level.
    if (stored(keys::TypeToPlay) != static_cast<std::int32_t>(LevelType::Driving)) {
        engine::logWarning("LevelManager: a driving level's launch while \"TypeToPlay\" holds " +
                           std::to_string(stored(keys::TypeToPlay)) + "; the level stays unlaunched");
        return;
    }
    sceneSwitchManager& m = menu();
    const std::int32_t mode = stored(keys::ModeToPlay);
    switch (mode) {
        case static_cast<std::int32_t>(Mode::Day):
        case static_cast<std::int32_t>(Mode::Autumn):
        case static_cast<std::int32_t>(Mode::Snow):
            // Autumn plays in the driving scene as Day and Snow do (through the hand-off
            // scene), so its launch always leads into a level.
            m.mainmenu_to_gameplay = true;
            break;
        case static_cast<std::int32_t>(Mode::Night):
            m.mainmenu_to_gameplayNight = true;
            break;
        case static_cast<std::int32_t>(Mode::Beach):
            m.mainmenu_to_gameplayBeach = true;
            break;
        default:
            // No scene plays this mode: stay on the list rather than close every module.
            engine::logError("LevelManager: \"ModeToPlay\" holds " + std::to_string(mode) +
                             ", which no gameplay scene plays; the level stays unlaunched");
            return;
    }
    m.loadingpanelforads.deref().setActive(true);
    m.turnOffAllModules();
}

void LevelManager::OnParkingLevelButtonClick(int levelToPlay) {
    store(keys::ParkingLevelToPlay, levelToPlay);
    sceneSwitchManager& m = menu();
    m.mainmenu_to_gameplayParking = true;
    m.loadingpanelforads.deref().setActive(true);
    m.turnOffAllModules();
    m.playbuttonclicksowrd();
}

void LevelManager::onBackButtonClick() {
    const std::int32_t type = stored(keys::TypeToPlay);
    if (type == static_cast<std::int32_t>(LevelType::Driving))
        menu().turnOnModule(kDrivingReturnModule);
    else if (type == static_cast<std::int32_t>(LevelType::Parking))
        menu().turnOnModule(kParkingReturnModule);
    playClick();
}

void LevelManager::linkOpener(std::string linkToOpen) {
    engine::application::openURL(std::move(linkToOpen));
}

void LevelManager::describe(engine::TypeBuilder<LevelManager>& t) {
    t.field("gaaregeprobss", &LevelManager::gaaregeprobss)
        .field("gaaregeon", &LevelManager::gaaregeon)
        .staticField("instance", &LevelManager::instance)
        .field("lvlcanvas", &LevelManager::lvlcanvas)
        .field("buttons", &LevelManager::buttons)
        .field("dayLevels", &LevelManager::dayLevels)
        .field("autumnLevels", &LevelManager::autumnLevels)
        .field("snowLevels", &LevelManager::snowLevels)
        .field("nightLevels", &LevelManager::nightLevels)
        .field("BeachLevels", &LevelManager::BeachLevels)
        .field("dayLevelsPanelShower", &LevelManager::dayLevelsPanelShower)
        .field("autumnLevelsPanelShower", &LevelManager::autumnLevelsPanelShower)
        .field("snowLevelsPanelShower", &LevelManager::snowLevelsPanelShower)
        .field("nightLevelsPanelShower", &LevelManager::nightLevelsPanelShower)
        .field("parkingDayLevels", &LevelManager::parkingDayLevels)
        .field("parkingDayLevelsPanelShower", &LevelManager::parkingDayLevelsPanelShower)
        .field("levelsBasedOnModes", &LevelManager::levelsBasedOnModes)
        .field("parkingLevelsBasedOnModes", &LevelManager::parkingLevelsBasedOnModes)
        .method("OnLevelButtonClick", &LevelManager::OnLevelButtonClick)
        .method("OnLevelButtonClickNight", &LevelManager::OnLevelButtonClickNight)
        .method("Dumyfunlvl", &LevelManager::Dumyfunlvl)
        .method("OnParkingLevelButtonClick", &LevelManager::OnParkingLevelButtonClick)
        .method("onBackButtonClick", &LevelManager::onBackButtonClick)
        .method("linkOpener", &LevelManager::linkOpener);
}

}  // namespace busline
