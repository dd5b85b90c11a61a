// The main menu, by section: start and the driving preferences; sound; the player's
// profile; coins and rewarded videos; the panels (settings, coins, offers, about);
// the one-time social coins; links and sharing; the exit panel; the banners; the
// registry description.
#include "menus/main_menu_manager.h"

#include <string>

#include "platform/services/application.h"

#include "ads/ads_controller.h"
#include "ads/rewarded_panel.h"
#include "menus/menu_rewards.h"
#include "menus/share_sheet.h"
#include "state/coins.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

using namespace menus;

namespace {

// Frames per second, requested once in start.
constexpr int kMenuFrameRate = 30;
// Showing the main menu always resets the driving level; the level list overwrites it.
constexpr std::int32_t kMenuLevel = 4;

// Does nothing when there is no RewardedPanel instance, so RewardFun and its callbacks can call it
// without checking first.
void setRewardedPanel(bool shown) {
    if (auto* panel = RewardedPanel::instance.get())
        setActive(panel->_RewardedPanel, shown);
}

}  // namespace

// Repeats the part of start's work that must also hold when the menu is enabled again: the driving
// marks, the music flag and the normal time scale. The banners, the volume and the choice of panel
// are left to start.
void MainMenuManager::onEnable() {
    store(keys::LevelToPlay, kMenuLevel);
    checkDrivingPreference();
    store(keys::Music, 0);
    engine::time().timeScale = 1;
}

// Two saved flags steer this independently: Start tells a first start from a later one, and Onnext
// decides whether the level list or the main panel opens. The steps before them run in either
// case.
void MainMenuManager::start() {
    if (auto* ads = AdsController::Instance.get()) {
        // The menu shows only the adaptive top banner.
        ads->HideAllBanners_Admob();
        ads->showAdmobAdpativeBannerTop();
    }
    engine::application::setTargetFrameRate(kMenuFrameRate);
    // The first menu keeps the static reference; a later one takes it only when the earlier
    // reference is no longer set.
    if (!Instance)
        Instance = this;
    setActive(gaarege, true);
    setActive(gaaregeprobss, true);
    store(keys::Music, 0);
    checkDrivingPreference();
    engine::time().timeScale = 1;

    // Any value other than 1 counts as a first start. The branch below stores 1, so it is not
    // taken again while the store keeps that value.
    if (stored(keys::Start) == 1) {
        engine::AudioListener::volume = engine::store().getFloat(keys::Volume);
    } else {
        // First start: the profile panel, full volume, and arrow buttons for a new player.
        setActive(ProfilePanel, true);
        engine::AudioListener::volume = 1;
        store(keys::Start, 1);
        engine::store().setFloat(keys::Volume, 1.0f);
        // Has to come after checkDrivingPreference above, so that arrows replace whatever steering
        // that call selected. The driving side is not touched here.
        onArrowsModeClick();
    }
    // Read from the store after both branches, so on a first start the slider gets the 1.0 that
    // was written just above, and otherwise the volume the player left.
    if (auto* slider = volumeSlider.get())
        slider->setValue(engine::store().getFloat(keys::Volume));

    // A one-time request to open on the level list. It is cleared as soon as it is honoured, so
    // the next start shows the main panel unless something sets it to 1 again.
    if (stored(keys::Onnext) == 1) {
        setActive(mainpanel, false);
        setActive(levelpanel, true);
        store(keys::Onnext, 0);
    } else {
        setActive(mainpanel, true);
        setActive(levelpanel, false);
    }
}

// ---------------------------------------------------------------- driving preferences

void MainMenuManager::checkDrivingPreference() {
    // The saved choice is replayed through the click handlers, which write the same value back and
    // switch the panels to match. A value that is neither Left nor Right calls no handler and
    // leaves the panels as they are.
    const std::int32_t side = stored(keys::DriveModeToPlay);
    if (side == static_cast<std::int32_t>(ControlSide::Left))
        onLeftDriveRadioClick();
    else if (side == static_cast<std::int32_t>(ControlSide::Right))
        onRightDriveRadioClick();
    // Handled apart from the side, with the same rule: a value that is neither Wheel nor Arrows
    // changes nothing.
    const std::int32_t steering = stored(keys::SteeringModeToPlay);
    if (steering == static_cast<std::int32_t>(Steering::Wheel))
        onSteeringModeClick();
    else if (steering == static_cast<std::int32_t>(Steering::Arrows))
        onArrowsModeClick();
}

// Each side has a selected and an unselected panel. Both side handlers set all four, so the result
// does not depend on what was shown before, and exactly one side ends up marked as selected. A new
// panel for one side has to be switched in both handlers.
void MainMenuManager::onLeftDriveRadioClick() {
    store(keys::DriveModeToPlay, static_cast<std::int32_t>(ControlSide::Left));
    setActive(selectedRightDrivePanel, false);
    setActive(unselectedRightDrivePanel, true);
    setActive(unselectedLeftDrivePanel, false);
    setActive(selectedLeftDrivePanel, true);
}

void MainMenuManager::onRightDriveRadioClick() {
    store(keys::DriveModeToPlay, static_cast<std::int32_t>(ControlSide::Right));
    setActive(selectedRightDrivePanel, true);
    setActive(unselectedRightDrivePanel, false);
    setActive(unselectedLeftDrivePanel, true);
    setActive(selectedLeftDrivePanel, false);
}

// Steering works like the driving side: this handler and onArrowsModeClick set the same four
// objects to opposite states and store the choice that checkDrivingPreference replays later.
void MainMenuManager::onSteeringModeClick() {
    store(keys::SteeringModeToPlay, static_cast<std::int32_t>(Steering::Wheel));
    setActive(selectedArrows, false);
    setActive(UnselectedArrows, true);
    setActive(unSelectedSteering, false);
    setActive(selectedSteering, true);
}

void MainMenuManager::onArrowsModeClick() {
    store(keys::SteeringModeToPlay, static_cast<std::int32_t>(Steering::Arrows));
    setActive(selectedArrows, true);
    setActive(UnselectedArrows, false);
    setActive(unSelectedSteering, true);
    setActive(selectedSteering, false);
}

// ---------------------------------------------------------------- sound

void MainMenuManager::Sound(float i) {
    // The stored value is what start reads back on a later visit; the listener's volume makes the
    // change audible now. Writing only one of them would either lose the setting or delay it. The
    // slider is not moved here, unlike in setMusicVolume.
    engine::store().setFloat(keys::Volume, i);
    engine::AudioListener::volume = i;
}

void MainMenuManager::setMusicVolume(int valueToSet) {
    // Being an int, the argument can carry only whole volumes: 0 is silence and 1 is the full
    // volume that a first start sets.
    const float v = static_cast<float>(valueToSet);
    engine::store().setFloat(keys::Volume, v);
    engine::AudioListener::volume = v;
    if (auto* slider = volumeSlider.get())
        slider->setValue(v);
}

void MainMenuManager::setFxVolume(int valueToSet) {
    // Only the slider moves: there is no effects volume behind it.
    if (auto* slider = fxSlider.get())
        slider->setValue(static_cast<float>(valueToSet));
}

// Only the saved flag and the two buttons change; the listener's volume stays as it was. The flag
// lasts until the menu next comes up, because onEnable and start both store 0.
void MainMenuManager::onSoundOnButtonClick() {
    store(keys::Music, 1);
    setObjectActive(soundButtonOn, false);
    setObjectActive(soundButtonOff, true);
}

// The reverse of onSoundOnButtonClick: the flag goes back to 0 and the two buttons trade places
// again.
void MainMenuManager::onSoundOffButtonClick() {
    store(keys::Music, 0);
    setObjectActive(soundButtonOn, true);
    setObjectActive(soundButtonOff, false);
}

// ---------------------------------------------------------------- profile

void MainMenuManager::showPicture(int index, std::string_view source, int places) {
    // The sprite is looked up before any image changes. `source` describes where the index came
    // from: CreateProfile passes the quoted key of the saved value, CurntPlayer passes nothing
    // because its index comes straight from the caller.
    const std::shared_ptr<engine::Sprite>& picture = pickAt(playerimage, index, "playerimage", source);
    if (auto* image = Cimage.get())
        image->sprite = picture;
    // Fills the first `places` entries of selectedplayer, so 2 covers entries 0 and 1 and leaves
    // entry 2 alone. An entry whose image is unset is skipped.
    for (int i = 0; i < places; ++i)
        if (auto* image = pickAt(selectedplayer, i, "selectedplayer").get())
            image->sprite = picture;
}

void MainMenuManager::CurntPlayer(int p) {
    showPicture(p, {}, 3);
    // Saved last, so an index for which showPicture throws never reaches the store and cannot come
    // back through CreateProfile.
    store(keys::Pic, p);
}

void MainMenuManager::CreateProfile() {
    // Two places only: the third keeps its picture until one is chosen.
    showPicture(stored(keys::Pic), "\"pic\"", 2);
}

// ---------------------------------------------------------------- coins and rewards

void MainMenuManager::AddCash(int amount) {
    // The coins go in before the labels are refreshed; in the other order the labels would be
    // drawn before the change.
    addCoins(amount);
    refreshCoinLabels();
}

// Only records the kind of reward under its key. No video is requested here; that is RewardFun's
// job.
void MainMenuManager::RewardedAd(std::string type) {
    engine::store().setString(keys::RewardType, type);
}

void MainMenuManager::RewardFun() {
    auto* ads = AdsController::Instance.get();
    if (!ads)
        return;
    // The waiting panel goes up before the request, so a failure that the facade reports
    // at once still finds it to close. It comes down however the request ends: besides
    // the reward and the failure, a video closed before its reward, one that fails to
    // open and a refused request end it too.
    setRewardedPanel(true);
    // The request can outlast this menu, so the callbacks hold a Ref and look it up when they run.
    // Once the menu is gone each of them does nothing.
    engine::Ref<MainMenuManager> self(this);
    // The callbacks are, in order, the reward, the failure and the end of the request. The first
    // two close the panel as well, which does no harm when the third follows, since hiding a
    // hidden panel changes nothing.
    ads->ShowRewardedAd_Loading_Admob(
        [self] {
            if (auto* menu = self.get())
                menu->cashAdd();
        },
        [self] {
            if (auto* menu = self.get())
                menu->cashAddFailed();
        },
        [self] {
            if (self.get())
                setRewardedPanel(false);
        });
}

// Pays the fixed kRewardedCoins, whatever type RewardedAd stored, and closes the waiting panel
// that RewardFun opened.
void MainMenuManager::cashAdd() {
    addCoins(kRewardedCoins);
    refreshCoinLabels();
    setRewardedPanel(false);
}

// Pays nothing; the waiting panel just has to come down so that the menu can be used again.
void MainMenuManager::cashAddFailed() {
    setRewardedPanel(false);
}

// ---------------------------------------------------------------- panels

void MainMenuManager::onSettingsPanelClick() {
    setActive(settingsPanel, true);
    playClick();
}

void MainMenuManager::backFromSettingsPanel() {
    setActive(settingsPanel, false);
    playClickSword();
}

void MainMenuManager::onCoinsPanelClick() {
    setActive(coinsPanel, true);
    playClick();
}

void MainMenuManager::backFromCoinsPanel() {
    setActive(coinsPanel, false);
    // Coins gained while the panel was open, such as those from the social buttons, which leave
    // the labels alone, show up on the menu from here on.
    refreshCoinLabels();
    playClick();
}

void MainMenuManager::onOffersPanelClick() {
    setActive(offersPanel, true);
    playClick();
}

void MainMenuManager::backFromOffersPanel() {
    setActive(offersPanel, false);
    // As with the coins panel, closing is the moment when the labels catch up with the balance.
    refreshCoinLabels();
    playClick();
}

// The about panel opens and closes without a click sound, unlike the settings, coins and offers
// panels.
void MainMenuManager::onAboutUsClick() {
    setActive(aboutUsPanel, true);
}

void MainMenuManager::onAboutUsBackClick() {
    setActive(aboutUsPanel, false);
}

// ---------------------------------------------------------------- one-time social coins

void MainMenuManager::paySocial(const char* key) {
    // No page opens and the coin labels wait for the panel to close.
    if (paySocialOnce(key))
        invoke("checkIfOfferAvailedOrNot", kOfferMarksDelay);
}

// The four social buttons differ only in the key they pass to paySocial, so each offer is paid and
// remembered separately from the others.
void MainMenuManager::facebookLikeButton() {
    paySocial(keys::CoinsGivenOnFaceBookClick);
}
void MainMenuManager::twitterFollowButton() {
    paySocial(keys::CoinsGivenOnTwitterClick);
}
void MainMenuManager::shareButton() {
    paySocial(keys::CoinsGivenOnShareClick);
}
void MainMenuManager::youtubeSubscribeButton() {
    paySocial(keys::CoinsGivenOnYoutubeClick);
}

// Also reached by name: paySocial passes this method's name as a string to invoke, with a delay of
// kOfferMarksDelay after a payment. Renaming the method means changing that string and the one in
// describe too.
void MainMenuManager::checkIfOfferAvailedOrNot() {
    showPaidMarks(facebooktext3, twittertext3, sharetext3, youtubetext3);
}

// ---------------------------------------------------------------- links and sharing

void MainMenuManager::linkOpener(std::string linkToOpen) {
    // The click is played before the link opens. The address comes from the caller, whereas the
    // three buttons below open links held in fields and play no sound.
    playClick();
    engine::application::openURL(std::move(linkToOpen));
}

void MainMenuManager::onRateUsButtonClick() {
    engine::application::openURL(rateUsLink);
}
void MainMenuManager::onMoreAppsButtonClick() {
    engine::application::openURL(moreAppsLink);
}
void MainMenuManager::onPrivacyPolicyButtonClick() {
    engine::application::openURL(privacyPolicyLink);
}

void MainMenuManager::shareGameButton() {
    // Shares the same link that the rate button opens, so a change to rateUsLink affects both.
    shareAsPlainText(rateUsLink);
    playClick();
}

// ---------------------------------------------------------------- exit

engine::Sequence MainMenuManager::exitPanel() {
    // The confirmation panel comes up one frame after the press, so it is not yet active while
    // that press is still being handled.
    co_await engine::nextFrame();
    setActive(exitConfirmationPanel, true);
}

void MainMenuManager::OnExitButtonClick() {
    startSequence(exitPanel(), "exitPanel");
    playClick();
}

void MainMenuManager::onYesButtonClick() {
    // Nothing is stored on the way out: the volume, the driving choices and the picture were each
    // saved when they were chosen.
    engine::application::quit();
}

void MainMenuManager::onNoButtonClick() {
    playClickSword();
    setActive(exitConfirmationPanel, false);
}

// ---------------------------------------------------------------- banners

void MainMenuManager::intertialCall() {
    // Here and in the banner methods below the facade is looked up on each call, and without one
    // the call quietly does nothing.
    if (auto* ads = AdsController::Instance.get())
        ads->ShowInterstitialAd_Loading_Admob();
}

void MainMenuManager::TopRightbnnerShow() {
    if (auto* ads = AdsController::Instance.get())
        ads->showAdMobBannerTopRight();
}

// Trades the adaptive top banner, which start put up, for the top-right one. GaragebnnerHide makes
// the opposite trade, so the two belong in pairs around the garage screen.
void MainMenuManager::GaragebnnerShow() {
    if (auto* ads = AdsController::Instance.get()) {
        ads->hideAdmobAdpativeBannerTop();
        ads->showAdMobBannerTopRight();
    }
}

void MainMenuManager::GaragebnnerHide() {
    if (auto* ads = AdsController::Instance.get()) {
        // Brings back the banner the menu normally shows; hiding the top-right one alone would
        // leave the menu without it.
        ads->showAdmobAdpativeBannerTop();
        ads->hideAdMobBannerTopRight();
    }
}

// Adds the bottom-right banner and leaves the others as they are, so modebnnerhide has only this
// one to take down.
void MainMenuManager::modebnnershow() {
    if (auto* ads = AdsController::Instance.get())
        ads->showAdMobBannerBottomRight();
}

void MainMenuManager::modebnnerhide() {
    if (auto* ads = AdsController::Instance.get())
        ads->hideAdMobBannerBottomRight();
}

// ---------------------------------------------------------------- registration

void MainMenuManager::describe(engine::TypeBuilder<MainMenuManager>& t) {
    // These strings are the names by which scenes refer to the fields and handlers, so they must
    // keep their exact spelling even if a C++ member is renamed. A handler that a scene button is
    // to call needs an entry here.
    t.staticField("Instance", &MainMenuManager::Instance)
        .field("gaaregeprobss", &MainMenuManager::gaaregeprobss)
        .field("gaarege", &MainMenuManager::gaarege)
        .field("EnterPlayername", &MainMenuManager::EnterPlayername)
        .field("PlayernameText", &MainMenuManager::PlayernameText)
        .field("selectedplayer", &MainMenuManager::selectedplayer)
        .field("ProfilePanel", &MainMenuManager::ProfilePanel)
        .field("Cimage", &MainMenuManager::Cimage)
        .field("playerimage", &MainMenuManager::playerimage)
        .field("settingsPanel", &MainMenuManager::settingsPanel)
        .field("coinsPanel", &MainMenuManager::coinsPanel)
        .field("offersPanel", &MainMenuManager::offersPanel)
        .field("unselectedLeftDrivePanel", &MainMenuManager::unselectedLeftDrivePanel)
        .field("selectedLeftDrivePanel", &MainMenuManager::selectedLeftDrivePanel)
        .field("unselectedRightDrivePanel", &MainMenuManager::unselectedRightDrivePanel)
        .field("selectedRightDrivePanel", &MainMenuManager::selectedRightDrivePanel)
        .field("selectedSteering", &MainMenuManager::selectedSteering)
        .field("unSelectedSteering", &MainMenuManager::unSelectedSteering)
        .field("selectedArrows", &MainMenuManager::selectedArrows)
        .field("UnselectedArrows", &MainMenuManager::UnselectedArrows)
        .field("aboutUsPanel", &MainMenuManager::aboutUsPanel)
        .field("soundButtonOn", &MainMenuManager::soundButtonOn)
        .field("soundButtonOff", &MainMenuManager::soundButtonOff)
        .field("exitConfirmationPanel", &MainMenuManager::exitConfirmationPanel)
        .field("facebooktext3", &MainMenuManager::facebooktext3)
        .field("twittertext3", &MainMenuManager::twittertext3)
        .field("sharetext3", &MainMenuManager::sharetext3)
        .field("youtubetext3", &MainMenuManager::youtubetext3)
        .field("privacyPolicyLink", &MainMenuManager::privacyPolicyLink)
        .field("moreAppsLink", &MainMenuManager::moreAppsLink)
        .field("rateUsLink", &MainMenuManager::rateUsLink)
        .field("backgroundSound", &MainMenuManager::backgroundSound)
        .field("backgroundSoundnew", &MainMenuManager::backgroundSoundnew)
        .field("fxSound", &MainMenuManager::fxSound)
        .field("volumeSlider", &MainMenuManager::volumeSlider)
        .field("fxSlider", &MainMenuManager::fxSlider)
        .field("clip", &MainMenuManager::clip)
        .field("garageclip", &MainMenuManager::garageclip)
        .field("adspanel", &MainMenuManager::adspanel)
        .field("textAds", &MainMenuManager::textAds)
        .field("mainpanel", &MainMenuManager::mainpanel)
        .field("levelpanel", &MainMenuManager::levelpanel)
        .field("MMbgSource", &MainMenuManager::MMbgSource)
        .field("MMbgSound", &MainMenuManager::MMbgSound)
        .method("checkDrivingPreference", &MainMenuManager::checkDrivingPreference)
        .method("onLeftDriveRadioClick", &MainMenuManager::onLeftDriveRadioClick)
        .method("onRightDriveRadioClick", &MainMenuManager::onRightDriveRadioClick)
        .method("onSteeringModeClick", &MainMenuManager::onSteeringModeClick)
        .method("onArrowsModeClick", &MainMenuManager::onArrowsModeClick)
        .method("Sound", &MainMenuManager::Sound)
        .method("setMusicVolume", &MainMenuManager::setMusicVolume)
        .method("setFxVolume", &MainMenuManager::setFxVolume)
        .method("onSoundOnButtonClick", &MainMenuManager::onSoundOnButtonClick)
        .method("onSoundOffButtonClick", &MainMenuManager::onSoundOffButtonClick)
        .method("CurntPlayer", &MainMenuManager::CurntPlayer)
        .method("CreateProfile", &MainMenuManager::CreateProfile)
        .method("SavePic", &MainMenuManager::SavePic)
        .method("OnPlayButtonClick", &MainMenuManager::OnPlayButtonClick)
        .method("AddCash", &MainMenuManager::AddCash)
        .method("RewardedAd", &MainMenuManager::RewardedAd)
        .method("RewardFun", &MainMenuManager::RewardFun)
        .method("cashAdd", &MainMenuManager::cashAdd)
        .method("cashAddFailed", &MainMenuManager::cashAddFailed)
        .method("onSettingsPanelClick", &MainMenuManager::onSettingsPanelClick)
        .method("backFromSettingsPanel", &MainMenuManager::backFromSettingsPanel)
        .method("onCoinsPanelClick", &MainMenuManager::onCoinsPanelClick)
        .method("backFromCoinsPanel", &MainMenuManager::backFromCoinsPanel)
        .method("onOffersPanelClick", &MainMenuManager::onOffersPanelClick)
        .method("backFromOffersPanel", &MainMenuManager::backFromOffersPanel)
        .method("onAboutUsClick", &MainMenuManager::onAboutUsClick)
        .method("onAboutUsBackClick", &MainMenuManager::onAboutUsBackClick)
        .method("facebookLikeButton", &MainMenuManager::facebookLikeButton)
        .method("twitterFollowButton", &MainMenuManager::twitterFollowButton)
        .method("shareButton", &MainMenuManager::shareButton)
        .method("youtubeSubscribeButton", &MainMenuManager::youtubeSubscribeButton)
        .method("checkIfOfferAvailedOrNot", &MainMenuManager::checkIfOfferAvailedOrNot)
        .method("linkOpener", &MainMenuManager::linkOpener)
        .method("onRateUsButtonClick", &MainMenuManager::onRateUsButtonClick)
        .method("onMoreAppsButtonClick", &MainMenuManager::onMoreAppsButtonClick)
        .method("onPrivacyPolicyButtonClick", &MainMenuManager::onPrivacyPolicyButtonClick)
        .method("shareGameButton", &MainMenuManager::shareGameButton)
        .method("OnExitButtonClick", &MainMenuManager::OnExitButtonClick)
        .method("onYesButtonClick", &MainMenuManager::onYesButtonClick)
        .method("onNoButtonClick", &MainMenuManager::onNoButtonClick)
        .method("intertialCall", &MainMenuManager::intertialCall)
        .method("TopRightbnnerShow", &MainMenuManager::TopRightbnnerShow)
        .method("GaragebnnerShow", &MainMenuManager::GaragebnnerShow)
        .method("GaragebnnerHide", &MainMenuManager::GaragebnnerHide)
        .method("modebnnershow", &MainMenuManager::modebnnershow)
        .method("modebnnerhide", &MainMenuManager::modebnnerhide)
        .method("envbnnershow", &MainMenuManager::envbnnershow)
        .method("envbnnerhide", &MainMenuManager::envbnnerhide);
}

}  // namespace busline
