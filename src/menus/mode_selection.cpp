/*
 * Lays out the mode screen from the saved level type and mode each time it is enabled, and saves
 * the mode the player picks. onEnable applies the development presets first, then reads the store
 * and decides which mode buttons are shown, usable or covered by the coming-soon marks. onDisable
 * lifts the locks again, because onEnable only ever adds them to buttons 1 to 3. The remaining
 * handlers switch panels, pay the one-time social rewards, open links and share.
 */
#include "menus/mode_selection.h"

#include "platform/services/application.h"
#include "platform/ui/button.h"

#include "menus/menu_rewards.h"
#include "menus/share_sheet.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

using namespace menus;

void ModeSelection::awake() {
    // The first screen to wake keeps the slot; a later one does not replace it while the reference
    // is still set.
    if (!instance)
        instance = this;
}

// An unset button reference is skipped silently, while an object without a Button component is
// reported in the log and left alone.
void ModeSelection::setModeInteractable(int mode, bool interactable) {
    engine::GameObject* button = pickAt(modesButtons, mode, "modesButtons").get();
    if (!button)
        return;
    if (auto* b = button->getComponent<engine::Button>())
        b->interactable = interactable;
    else
        engine::logWarning("ModeSelection: modesButtons[" + std::to_string(mode) + "] carries no Button");
}

void ModeSelection::setModeShown(int mode, bool shown) {
    setActive(pickAt(modesButtons, mode, "modesButtons"), shown);
}

void ModeSelection::showComingSoon(bool shown) {
    setActive(comingSoon1, shown);
    setActive(comingsSoon2, shown);
    setActive(comingSoon3, shown);
}

void ModeSelection::onEnable() {
    // These writes repeat on every enable while the switch is on, so progress made in between is
    // overwritten.
    if (customPrefs) {
        store(keys::DayLevelsCompleted, daylevelscompleted);
        store(keys::AutumnLevelsCompleted, autumnlevelscompleted);
        store(keys::SnowLevelsCompleted, snowlevelscompleted);
        store(keys::NightLevelsCompleted, nightlevelscompleted);
        store(keys::LevelsCompleted, totalLevelsCompleted);
    }
    refreshCoinLabels();
    // Runs after customPrefs and writes the same key, so this value wins when both are on: with
    // totalLevelsCompleted 40 and levelsCompleted 12, LevelsCompleted ends as 12.
    if (customLevelsCompletedPreferences)
        store(keys::LevelsCompleted, levelsCompleted);
    // After the presets, so they are wiped too.
    if (deleteAllPreferences)
        engine::store().deleteAll();

    // Read only after the presets and the wipe, so the layout follows what the store holds now.
    const std::int32_t type = stored(keys::TypeToPlay);
    if (type == static_cast<std::int32_t>(LevelType::Parking)) {
        // Parking has one series of its own: only the first mode button is usable.
        for (int mode = 1; mode <= 3; ++mode) setModeInteractable(mode, false);
        showComingSoon(true);
    }
    // Beach counts only together with driving. A parking player whose saved mode is still beach
    // takes this first branch and keeps button 0, with 1 to 3 locked by the block above.
    if (type != static_cast<std::int32_t>(LevelType::Driving) ||
        stored(keys::ModeToPlay) != static_cast<std::int32_t>(Mode::Beach)) {
        // Both buttons are set in either branch because onDisable does not restore them; a screen
        // last laid out for beach would otherwise keep button 4 in place of button 0.
        setModeShown(0, true);
        setModeShown(4, false);
    } else {
        // A driving player whose last mode was beach sees beach in place of day.
        setModeShown(0, false);
        for (int mode = 1; mode <= 3; ++mode) setModeInteractable(mode, false);
        setModeShown(4, true);
        setModeInteractable(4, true);
        showComingSoon(true);
    }
}

void ModeSelection::onDisable() {
    cancelInvoke();
    // Without this, a visit as parking would leave buttons 1 to 3 locked for a later driving
    // visit, since onEnable does not unlock them.
    for (int mode = 1; mode <= 3; ++mode) setModeInteractable(mode, true);
    showComingSoon(false);
}

// Saves the number as given, without a range check. The buttons are not rearranged here; onEnable
// reads the key the next time the screen is enabled.
void ModeSelection::modeToPlay(int modeToPlay) {
    store(keys::ModeToPlay, modeToPlay);
}

void ModeSelection::onFreeCoinsPanelClick() {
    setActive(freeCoinsPanel, true);
}

void ModeSelection::onFreeCoinsPanelBackClick() {
    setActive(freeCoinsPanel, false);
    // The social handlers below do not refresh the labels themselves, so closing the panel brings
    // them up to date.
    refreshCoinLabels();
}

void ModeSelection::onOffersPanelClick() {
    setActive(offersPanel, true);
}
void ModeSelection::onOffersPanelBackButtonClick() {
    setActive(offersPanel, false);
}
void ModeSelection::showInstructionsPanel() {
    setActive(instructionsPanel, true);
}
void ModeSelection::hideInstructionsPanel() {
    setActive(instructionsPanel, false);
}

// The same keys as the main menu's, so a reward paid there is not paid again here.
void ModeSelection::facebookLikeButton() {
    // The result is ignored, so a repeated tap is harmless: the first finds 0, adds 100 coins and
    // sets the key to 1, and the second finds 1 and adds nothing.
    paySocialOnce(keys::CoinsGivenOnFaceBookClick);
}
void ModeSelection::twitterFollowButton() {
    paySocialOnce(keys::CoinsGivenOnTwitterClick);
}
void ModeSelection::shareButton() {
    paySocialOnce(keys::CoinsGivenOnShareClick);
}
void ModeSelection::youtubeSubscribeButton() {
    paySocialOnce(keys::CoinsGivenOnYoutubeClick);
}

// Separate from the social handlers, which pay but open no page.
void ModeSelection::linkOpener(std::string linkToOpen) {
    engine::application::openURL(std::move(linkToOpen));
}

void ModeSelection::shareGameButton() {
    shareAsPlainText(shareGameLink);
}

void ModeSelection::describe(engine::TypeBuilder<ModeSelection>& t) {
    // Members are exposed under these strings, which follow the member spelling, comingsSoon2
    // included. The private layout helpers are left out, so they are reachable only from this
    // class.
    t.staticField("instance", &ModeSelection::instance)
        .field("modesButtons", &ModeSelection::modesButtons)
        .field("freeCoinsPanel", &ModeSelection::freeCoinsPanel)
        .field("offersPanel", &ModeSelection::offersPanel)
        .field("instructionsPanel", &ModeSelection::instructionsPanel)
        .field("comingSoon1", &ModeSelection::comingSoon1)
        .field("comingsSoon2", &ModeSelection::comingsSoon2)
        .field("comingSoon3", &ModeSelection::comingSoon3)
        .field("customLevelsCompletedPreferences", &ModeSelection::customLevelsCompletedPreferences)
        .field("deleteAllPreferences", &ModeSelection::deleteAllPreferences)
        .field("customPrefs", &ModeSelection::customPrefs)
        .field("levelsCompleted", &ModeSelection::levelsCompleted)
        .field("daylevelscompleted", &ModeSelection::daylevelscompleted)
        .field("autumnlevelscompleted", &ModeSelection::autumnlevelscompleted)
        .field("snowlevelscompleted", &ModeSelection::snowlevelscompleted)
        .field("nightlevelscompleted", &ModeSelection::nightlevelscompleted)
        .field("totalLevelsCompleted", &ModeSelection::totalLevelsCompleted)
        .field("shareGameLink", &ModeSelection::shareGameLink)
        .method("modeToPlay", &ModeSelection::modeToPlay)
        .method("onFreeCoinsPanelClick", &ModeSelection::onFreeCoinsPanelClick)
        .method("onFreeCoinsPanelBackClick", &ModeSelection::onFreeCoinsPanelBackClick)
        .method("onOffersPanelClick", &ModeSelection::onOffersPanelClick)
        .method("onOffersPanelBackButtonClick", &ModeSelection::onOffersPanelBackButtonClick)
        .method("showInstructionsPanel", &ModeSelection::showInstructionsPanel)
        .method("hideInstructionsPanel", &ModeSelection::hideInstructionsPanel)
        .method("facebookLikeButton", &ModeSelection::facebookLikeButton)
        .method("twitterFollowButton", &ModeSelection::twitterFollowButton)
        .method("shareButton", &ModeSelection::shareButton)
        .method("youtubeSubscribeButton", &ModeSelection::youtubeSubscribeButton)
        .method("linkOpener", &ModeSelection::linkOpener)
        .method("shareGameButton", &ModeSelection::shareGameButton);
}

}  // namespace busline
