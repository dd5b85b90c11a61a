#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace busline {

// The main menu module: the first-start profile, the driving preferences the level reads,
// the master volume, coins for rewarded videos and the one-time social buttons, links,
// the share sheet, the exit question and the menu's banners. Almost everything here is
// bound to buttons, sliders and module switches of the menu scene.
class MainMenuManager : public engine::Behaviour {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    static inline Ref<MainMenuManager> Instance;

    GameObjectRef gaaregeprobss;
    GameObjectRef gaarege;
    Ref<engine::Text> EnterPlayername;
    std::vector<Ref<engine::Text>> PlayernameText;
    std::vector<Ref<engine::Image>> selectedplayer;
    GameObjectRef ProfilePanel;
    Ref<engine::Image> Cimage;
    std::vector<std::shared_ptr<engine::Sprite>> playerimage;
    GameObjectRef settingsPanel;
    GameObjectRef coinsPanel;
    GameObjectRef offersPanel;
    GameObjectRef unselectedLeftDrivePanel;
    GameObjectRef selectedLeftDrivePanel;
    GameObjectRef unselectedRightDrivePanel;
    GameObjectRef selectedRightDrivePanel;
    GameObjectRef selectedSteering;
    GameObjectRef unSelectedSteering;
    GameObjectRef selectedArrows;
    GameObjectRef UnselectedArrows;
    GameObjectRef aboutUsPanel;
    Ref<engine::Button> soundButtonOn;
    Ref<engine::Button> soundButtonOff;
    GameObjectRef exitConfirmationPanel;
    Ref<engine::Text> facebooktext3;
    Ref<engine::Text> twittertext3;
    Ref<engine::Text> sharetext3;
    Ref<engine::Text> youtubetext3;
    // Publication settings, set in the scene. The rate-us link is the store page of this
    // game, which is also what the share sheet offers.
    std::string privacyPolicyLink;
    std::string moreAppsLink;
    std::string rateUsLink;
    Ref<engine::AudioSource> backgroundSound;
    Ref<engine::AudioSource> backgroundSoundnew;  // menu music; the garage swaps its clip
    Ref<engine::AudioSource> fxSound;
    Ref<engine::Slider> volumeSlider;
    Ref<engine::Slider> fxSlider;
    std::shared_ptr<engine::AudioClip> clip;        // menu music
    std::shared_ptr<engine::AudioClip> garageclip;  // garage music
    GameObjectRef adspanel;
    GameObjectRef textAds;
    GameObjectRef mainpanel;
    GameObjectRef levelpanel;
    Ref<engine::AudioSource> MMbgSource;
    std::vector<std::shared_ptr<engine::AudioClip>> MMbgSound;

    void onEnable() override;
    void start() override;

    // ---- driving preferences ----
    void checkDrivingPreference();
    void onLeftDriveRadioClick();
    void onRightDriveRadioClick();
    void onSteeringModeClick();
    void onArrowsModeClick();

    // ---- sound ----
    void Sound(float i);
    void setMusicVolume(int valueToSet);
    void setFxVolume(int valueToSet);
    void onSoundOnButtonClick();
    void onSoundOffButtonClick();

    // ---- profile ----
    void CurntPlayer(int p);
    void CreateProfile();
    void SavePic() {}
    void OnPlayButtonClick() {}

    // ---- coins and rewards ----
    void AddCash(int amount);
    void RewardedAd(std::string type);
    void RewardFun();
    void cashAdd();
    void cashAddFailed();

    // ---- panels ----
    void onSettingsPanelClick();
    void backFromSettingsPanel();
    void onCoinsPanelClick();
    void backFromCoinsPanel();
    void onOffersPanelClick();
    void backFromOffersPanel();
    void onAboutUsClick();
    void onAboutUsBackClick();

    // ---- one-time social coins ----
    void facebookLikeButton();
    void twitterFollowButton();
    void shareButton();
    void youtubeSubscribeButton();
    void checkIfOfferAvailedOrNot();

    // ---- links and sharing ----
    void linkOpener(std::string linkToOpen);
    void onRateUsButtonClick();
    void onMoreAppsButtonClick();
    void onPrivacyPolicyButtonClick();
    void shareGameButton();

    // ---- exit ----
    void OnExitButtonClick();
    void onYesButtonClick();
    void onNoButtonClick();

    // ---- banners ----
    void intertialCall();
    void TopRightbnnerShow();
    void GaragebnnerShow();
    void GaragebnnerHide();
    void modebnnershow();
    void modebnnerhide();
    void envbnnershow() {}
    void envbnnerhide() {}

    engine::Sequence exitPanel();

    static constexpr std::int32_t kRewardedCoins = 200;
    static constexpr double kOfferMarksDelay = 5;

    static void describe(engine::TypeBuilder<MainMenuManager>& t);

private:
    void paySocial(const char* key);
    void showPicture(int index, std::string_view source, int places);
};

}  // namespace busline
