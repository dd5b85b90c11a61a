#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace busline {

// The mode screen of the menu: five mode buttons fitted to the chosen level type (parking
// offers the first mode only; a driving player whose last mode was beach sees the beach
// button where the day button was), the free-coins, offers and instructions panels, the
// one-time social buttons and a share button.
class ModeSelection : public engine::Behaviour {
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    static inline engine::Ref<ModeSelection> instance;

    std::vector<GameObjectRef> modesButtons;  // by mode number; each carries a Button
    GameObjectRef freeCoinsPanel;
    GameObjectRef offersPanel;
    GameObjectRef instructionsPanel;
    GameObjectRef comingSoon1;  // over mode buttons 1, 2 and 3
    GameObjectRef comingsSoon2;
    GameObjectRef comingSoon3;
    bool customLevelsCompletedPreferences = false;  // development switches and values
    bool deleteAllPreferences = false;
    bool customPrefs = false;
    std::int32_t levelsCompleted = 0;
    std::int32_t daylevelscompleted = 0;
    std::int32_t autumnlevelscompleted = 0;
    std::int32_t snowlevelscompleted = 0;
    std::int32_t nightlevelscompleted = 0;
    std::int32_t totalLevelsCompleted = 0;
    // Publication setting: the store page of the publisher's other game, for the share sheet.
    std::string shareGameLink;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void modeToPlay(int modeToPlay);
    void onFreeCoinsPanelClick();
    void onFreeCoinsPanelBackClick();
    void onOffersPanelClick();
    void onOffersPanelBackButtonClick();
    void showInstructionsPanel();
    void hideInstructionsPanel();
    void facebookLikeButton();
    void twitterFollowButton();
    void shareButton();
    void youtubeSubscribeButton();
    void linkOpener(std::string linkToOpen);
    void shareGameButton();

    static void describe(engine::TypeBuilder<ModeSelection>& t);

private:
    void setModeInteractable(int mode, bool interactable);
    void setModeShown(int mode, bool shown);
    void showComingSoon(bool shown);
};

}  // namespace busline
