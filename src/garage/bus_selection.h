#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace busline {

// The garage browser: every bus is a paint scheme of one model, stepped with two arrows;
// each bus number has its bars, price and lock, a locked bus is bought with coins, and
// the play button takes the shown bus into the level. Also the garage's free-coins and
// offers panels with the one-time social rewards, and a share button.
class BusSelection : public engine::Behaviour {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    static inline Ref<BusSelection> instance;

    std::vector<std::shared_ptr<engine::Texture>> busOneTextures;  // one per bus number
    std::shared_ptr<engine::Material> busOneMaterial;
    std::vector<std::string> busPrices;  // price labels only; the prices charged are fixed
    std::vector<float> accelerationSliderValue;
    std::vector<float> handlingSliderValue;
    std::vector<float> brakeSliderValue;
    Ref<engine::Slider> accelerationSlider;
    Ref<engine::Slider> handlingSlider;
    Ref<engine::Slider> brakeSlider;
    std::vector<Ref<engine::Button>> buyBusButtons;
    Ref<engine::Button> leftArrowButton;
    Ref<engine::Button> rightArrowButton;
    Ref<engine::Button> playButton;
    Ref<engine::Image> lockImage;
    Ref<engine::Image> busPriceImage;
    Ref<engine::Text> busPriceText;
    GameObjectRef successfulPurchasePanel;
    GameObjectRef UnSuccessfulPurchasePanel;
    GameObjectRef freeCoinsPanel;
    GameObjectRef offersPanel;
    Ref<engine::Text> facebooktext3;
    Ref<engine::Text> twittertext3;
    Ref<engine::Text> sharetext3;
    Ref<engine::Text> youtubetext3;
    std::vector<GameObjectRef> buses;
    std::vector<GameObjectRef> busesResetPositions;
    Ref<engine::AudioSource> backgroundSound;
    bool deleteallpreferences = false;  // development switches
    bool unlockAllCars = false;
    // Publication setting: the store page of the publisher's other game, for the share sheet.
    std::string shareGameLink;

    void awake() override;
    void onEnable() override;

    void onNextButtonClick();
    void onPreviousButtonClick();
    void busLocking();
    void busUnLocking();
    void lockingLines();
    void UnlockingLines();
    void onBuyButtonClick();
    void onSuccessfulPanelOkButtonClick();
    void onUnSuccessfulPanelOkButtonClick();
    void onPlayButtonClick();
    void setFromGarageBool();
    void onFreeCoinsPanelClick();
    void onOffersPanelClick();
    void onFreeCoinsPanelBackClick();
    void onOffersPanelBackClick();
    void userClickedOnAButtonInOfferPanel();
    void facebookLikeButton();
    void twitterFollowButton();
    void shareButton();
    void youtubeSubscribeButton();
    void linkOpener(std::string linkToOpen);
    void shareGameButton();
    void checkIfOfferAvailedOrNot();
    void resetCarsPositions();
    void playButtonSound() {}

    // Coins charged for buses 1 to 3; other buses cannot be bought here.
    static int priceOf(int bus);
    static constexpr int kLastLockableBus = 6;
    static constexpr double kOfferMarksDelay = 5;

    static void describe(engine::TypeBuilder<BusSelection>& t);

private:
    void step(int by);
    void showBars();
    void paySocial(const char* key);
};

}  // namespace busline
