#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/components/animator.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"

namespace busline {

// The level list of the menu: opens the panel of the chosen mode (or the parking panel),
// unlocks the level buttons up to each series' progress counter and makes the next level
// shine, and launches the chosen level through the ad loading panel. The garage hall
// behind the menu is hidden while the list is shown and comes back when it closes.
class LevelManager : public engine::Behaviour {
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;
    using Buttons = std::vector<engine::Ref<engine::Button>>;

    GameObjectRef gaaregeprobss;
    GameObjectRef gaaregeon;
    static inline engine::Ref<LevelManager> instance;
    engine::Ref<engine::Animator> lvlcanvas;
    Buttons buttons;  // no behaviour
    Buttons dayLevels;
    Buttons autumnLevels;
    Buttons snowLevels;
    Buttons nightLevels;
    Buttons BeachLevels;
    // Lock overlays, by the index of the level button they cover.
    Buttons dayLevelsPanelShower;
    Buttons autumnLevelsPanelShower;
    Buttons snowLevelsPanelShower;
    Buttons nightLevelsPanelShower;
    Buttons parkingDayLevels;
    Buttons parkingDayLevelsPanelShower;
    std::vector<GameObjectRef> levelsBasedOnModes;         // by mode number
    std::vector<GameObjectRef> parkingLevelsBasedOnModes;  // only the first is used

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void OnLevelButtonClick(int levelToPlay);
    void OnLevelButtonClickNight(int levelToPlay);
    void Dumyfunlvl();
    void OnParkingLevelButtonClick(int levelToPlay);
    void onBackButtonClick();
    void linkOpener(std::string linkToOpen);

    static void describe(engine::TypeBuilder<LevelManager>& t);

private:
    bool hidGarage_ = false;  // onEnable hid the garage hall; onDisable gives it back

    void chooseDrivingLevel(int levelToPlay);
    // Buttons 0..counter usable with their overlays gone; the button at the counter shines.
    static void unlock(const Buttons& levels, const Buttons& overlays, std::int32_t counter, const char* list);
};

}  // namespace busline
