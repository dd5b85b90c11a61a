/*
 * Runs the garage screen, where the player looks through the buses, buys them and picks one to
 * play. The shown bus lives in the saved key BusToPlay and not in a member: step writes it, and
 * the bars, the lock display and the purchase read it back. Ownership is a saved 0 or 1 for each
 * bus. Stepping changes only the paint and the arrows; bars and lock state follow when busLocking
 * and busUnLocking are called, which describe exposes as methods of their own.
 */
#include "garage/bus_selection.h"

#include <algorithm>

#include "platform/services/application.h"

#include "menus/menu_rewards.h"
#include "menus/share_sheet.h"
#include "state/coins.h"
#include "state/dont_destry_on_load.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

namespace busline {

using namespace menus;

namespace {

// Goes to pickAt with each index that came from the saved key; lookups with a fixed index leave it
// out.
const std::string kBusToPlay = keySource(keys::BusToPlay);

// Reads the saved value on each call, so a change made by step is seen at once by the other
// methods.
int shownBus() {
    return stored(keys::BusToPlay);
}

// A slider that is not set is skipped.
void setSlider(const engine::Ref<engine::Slider>& slider, float value) {
    if (auto* s = slider.get())
        s->setValue(value);
}

void showTexture(const std::shared_ptr<engine::Material>& material, const std::shared_ptr<engine::Texture>& texture) {
    // Without the material there is nothing to paint, so this warns and leaves the screen usable.
    if (!material) {
        engine::logWarning("BusSelection: busOneMaterial is not set; the bus keeps its paint");
        return;
    }
    material->setTexture("_MainTex", texture);
}

}  // namespace

void BusSelection::awake() {
    // The first component to wake keeps the place; a later one does not replace it.
    if (!instance)
        instance = this;
}

// A price of 0 means not for sale, which covers bus 0 and any number outside 1 to 3. The price
// text on screen comes from the separate busPrices list, so a change here needs the same change
// there.
int BusSelection::priceOf(int bus) {
    switch (bus) {
        case 1:
            return 3000;
        case 2:
            return 6000;
        case 3:
            return 9000;
        default:
            return 0;
    }
}

void BusSelection::onEnable() {
    showTexture(busOneMaterial, pickAt(busOneTextures, 0, "busOneTextures"));
    // The wipe has to come before the writes below, or it would erase them again.
    if (deleteallpreferences)
        engine::store().deleteAll();
    // Follows the wipe, so with both flags set buses 1 to 3 still end up owned.
    if (unlockAllCars)
        for (int bus = 1; bus <= 3; ++bus) store(keys::busPurchased(bus), 1);
    checkIfOfferAvailedOrNot();
    store(keys::UserDidNotClickAnyButtonOnOfferPanel, 0);
    engine::application::setSleepTimeout(engine::Application::kNeverSleep);
    // Read after the possible wipe, so that the labels show the balance that is really stored.
    refreshCoinLabels();
    // The garage always opens on bus 0, which is always owned.
    store(keys::BusToPlay, 0);
    // Written on each enable because a wipe would have removed it, and busUnLocking only shows a
    // bus as playable when it finds a 1.
    store(keys::busPurchased(0), 1);
    engine::GameObject* music = engine::findWithTag("Background Music");
    // Replaces whatever backgroundSound held before. If the tagged object or its audio source is
    // absent, it becomes null and only a warning follows.
    backgroundSound = music ? music->getComponent<engine::AudioSource>() : nullptr;
    if (auto* source = backgroundSound.get()) {
        source->volume = 1;
        source->play();
    } else {
        engine::logWarning("BusSelection: no audio source tagged \"Background Music\"");
    }
}

// ---------------------------------------------------------------- stepping and the lock

void BusSelection::step(int by) {
    // An empty texture list gives -1. The clamp is then skipped, since std::clamp needs a lower
    // bound that is not above the upper one.
    const int last = static_cast<int>(busOneTextures.size()) - 1;
    // The garage opens on bus 0 with its arrows as the scene left them, so an arrow may
    // take a press at either end: the shown bus stays in the list.
    std::int32_t next = engine::wrappingAdd(shownBus(), by);
    if (last >= 0)
        next = std::clamp(next, 0, last);
    store(keys::BusToPlay, next);
    const int bus = shownBus();
    showTexture(busOneMaterial, pickAt(busOneTextures, bus, "busOneTextures", kBusToPlay));
    // At an end only the arrow pointing outwards is switched off; the other keeps its state. With
    // four textures, going from 2 to 3 turns off the right arrow, while the left one was turned on
    // at 2. Going back to 2 enables both.
    if (bus == 0) {
        setInteractable(leftArrowButton, false);
    } else if (bus == last) {
        setInteractable(rightArrowButton, false);
    } else {
        setInteractable(leftArrowButton, true);
        setInteractable(rightArrowButton, true);
    }
}

void BusSelection::onNextButtonClick() {
    step(+1);
}
void BusSelection::onPreviousButtonClick() {
    step(-1);
}

void BusSelection::showBars() {
    // The three value lists run in parallel, with one entry for each bus at the same index.
    const int bus = shownBus();
    setSlider(accelerationSlider, pickAt(accelerationSliderValue, bus, "accelerationSliderValue", kBusToPlay));
    setSlider(handlingSlider, pickAt(handlingSliderValue, bus, "handlingSliderValue", kBusToPlay));
    setSlider(brakeSlider, pickAt(brakeSliderValue, bus, "brakeSliderValue", kBusToPlay));
}

// Works as a pair with busUnLocking. Both refresh the bars, but this one acts only on a stored 0
// and the other only on a stored 1, so calling both in either order leaves the display matching
// the ownership.
void BusSelection::busLocking() {
    showBars();
    const int bus = shownBus();
    // The range is tested first, so no purchase key is looked up for a bus outside it.
    if (bus >= 0 && bus <= kLastLockableBus && stored(keys::busPurchased(bus)) == 0)
        lockingLines();
}

void BusSelection::busUnLocking() {
    showBars();
    const int bus = shownBus();
    if (bus >= 0 && bus <= kLastLockableBus && stored(keys::busPurchased(bus)) == 1)
        UnlockingLines();
}

// Shows the shown bus as locked without checking ownership itself; busLocking does that. It is
// also registered as a method, so it can be called directly.
void BusSelection::lockingLines() {
    const int bus = shownBus();
    setObjectActive(playButton, false);
    setObjectActive(lockImage, true);
    setObjectActive(pickAt(buyBusButtons, bus, "buyBusButtons", kBusToPlay), true);
    setObjectActive(busPriceImage, true);
    setText(busPriceText, pickAt(busPrices, bus, "busPrices", kBusToPlay));
}

// Counterpart of lockingLines: the same objects with the opposite states. The price text is set
// here too, although its image is hidden.
void BusSelection::UnlockingLines() {
    const int bus = shownBus();
    setObjectActive(playButton, true);
    setObjectActive(lockImage, false);
    setObjectActive(pickAt(buyBusButtons, bus, "buyBusButtons", kBusToPlay), false);
    setObjectActive(busPriceImage, false);
    setText(busPriceText, pickAt(busPrices, bus, "busPrices", kBusToPlay));
}

// ---------------------------------------------------------------- buying and playing

void BusSelection::onBuyButtonClick() {
    const int bus = shownBus();
    const int price = priceOf(bus);
    // A bus already owned (its buy button still under the success panel) is not bought again.
    if (price == 0 || stored(keys::busPurchased(bus)) == 1)
        return;
    // A balance equal to the price is enough: with 6000 coins bus 2 can be bought, which leaves 0.
    if (stored(keys::TotalCash) < price) {
        // The balance is never taken below zero here.
        setActive(UnSuccessfulPurchasePanel, true);
        return;
    }
    store(keys::busPurchased(bus), 1);
    // The price is widened to 64 bits before the sign is changed. The labels are refreshed only
    // after this, so they show the reduced balance.
    addCoins(-std::int64_t{price});
    refreshCoinLabels();
    // The lock display stays as it is until the player confirms this panel.
    setActive(successfulPurchasePanel, true);
}

void BusSelection::onSuccessfulPanelOkButtonClick() {
    setActive(successfulPurchasePanel, false);
    // The bus is now stored as owned, so busLocking only redraws the bars, and busUnLocking swaps
    // the lock and price for the play button.
    busLocking();
    busUnLocking();
}

void BusSelection::onUnSuccessfulPanelOkButtonClick() {
    setActive(UnSuccessfulPurchasePanel, false);
}

void BusSelection::onPlayButtonClick() {
    // Copies the choice to a key of its own, so looking through the garage later does not change
    // it until play is pressed again.
    store(keys::BusToPlayInGame, shownBus());
}

void BusSelection::setFromGarageBool() {
    // The instance is used without a check, so it has to exist before this is called.
    dontDestryOnLoad::instance.deref().comingFromGarage = true;
}

// ---------------------------------------------------------------- panels and social rewards

void BusSelection::onFreeCoinsPanelClick() {
    setActive(freeCoinsPanel, true);
}
void BusSelection::onOffersPanelClick() {
    setActive(offersPanel, true);
}

void BusSelection::onFreeCoinsPanelBackClick() {
    setActive(freeCoinsPanel, false);
    // Coins gained while the panel was open show up once it closes.
    refreshCoinLabels();
}

void BusSelection::onOffersPanelBackClick() {
    setActive(offersPanel, false);
    refreshCoinLabels();
}

void BusSelection::userClickedOnAButtonInOfferPanel() {
    // Stores 1 once a button was clicked, despite the key's name. onEnable resets it to 0, so 0
    // means no such click since the garage was last enabled.
    store(keys::UserDidNotClickAnyButtonOnOfferPanel, 1);
}

void BusSelection::paySocial(const char* key) {
    // The marks are redrawn after a delay, and only if paySocialOnce reports true. The method is
    // named by a string here and again in describe, so renaming it means changing both.
    if (paySocialOnce(key))
        invoke("checkIfOfferAvailedOrNot", kOfferMarksDelay);
}

void BusSelection::facebookLikeButton() {
    paySocial(keys::CoinsGivenOnFaceBookClick);
}
void BusSelection::twitterFollowButton() {
    paySocial(keys::CoinsGivenOnTwitterClick);
}
void BusSelection::shareButton() {
    paySocial(keys::CoinsGivenOnShareClick);
}
void BusSelection::youtubeSubscribeButton() {
    paySocial(keys::CoinsGivenOnYoutubeClick);
}

// Called at once by onEnable and with a delay by paySocial, so it must work from saved state and
// not from the click that led to it.
void BusSelection::checkIfOfferAvailedOrNot() {
    showPaidMarks(facebooktext3, twittertext3, sharetext3, youtubetext3);
}

void BusSelection::linkOpener(std::string linkToOpen) {
    engine::application::openURL(std::move(linkToOpen));
}

void BusSelection::shareGameButton() {
    shareAsPlainText(shareGameLink);
}

void BusSelection::resetCarsPositions() {
    // Buses and markers are paired by index, and the count is fixed, so both lists need four
    // entries. Position and rotation are copied; scale is left alone.
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& bus = pickAt(buses, i, "buses").deref();
        const engine::Transform& marker = pickAt(busesResetPositions, i, "busesResetPositions").deref().transform();
        bus.transform().setPosition(marker.position());
        bus.transform().setRotation(marker.rotation());
    }
}

void BusSelection::describe(engine::TypeBuilder<BusSelection>& t) {
    // These strings are the names by which scenario targets such as BusSelection.busPriceText find
    // a member, so renaming one breaks whatever uses the old name. As a static field, instance can
    // be read without first finding a component. Helpers such as step, showBars and paySocial are
    // not registered and are reached through the methods that call them.
    t.staticField("instance", &BusSelection::instance)
        .field("busOneTextures", &BusSelection::busOneTextures)
        .field("busOneMaterial", &BusSelection::busOneMaterial)
        .field("busPrices", &BusSelection::busPrices)
        .field("accelerationSliderValue", &BusSelection::accelerationSliderValue)
        .field("handlingSliderValue", &BusSelection::handlingSliderValue)
        .field("brakeSliderValue", &BusSelection::brakeSliderValue)
        .field("accelerationSlider", &BusSelection::accelerationSlider)
        .field("handlingSlider", &BusSelection::handlingSlider)
        .field("brakeSlider", &BusSelection::brakeSlider)
        .field("buyBusButtons", &BusSelection::buyBusButtons)
        .field("leftArrowButton", &BusSelection::leftArrowButton)
        .field("rightArrowButton", &BusSelection::rightArrowButton)
        .field("playButton", &BusSelection::playButton)
        .field("lockImage", &BusSelection::lockImage)
        .field("busPriceImage", &BusSelection::busPriceImage)
        .field("busPriceText", &BusSelection::busPriceText)
        .field("successfulPurchasePanel", &BusSelection::successfulPurchasePanel)
        .field("UnSuccessfulPurchasePanel", &BusSelection::UnSuccessfulPurchasePanel)
        .field("freeCoinsPanel", &BusSelection::freeCoinsPanel)
        .field("offersPanel", &BusSelection::offersPanel)
        .field("facebooktext3", &BusSelection::facebooktext3)
        .field("twittertext3", &BusSelection::twittertext3)
        .field("sharetext3", &BusSelection::sharetext3)
        .field("youtubetext3", &BusSelection::youtubetext3)
        .field("buses", &BusSelection::buses)
        .field("busesResetPositions", &BusSelection::busesResetPositions)
        .field("backgroundSound", &BusSelection::backgroundSound)
        .field("deleteallpreferences", &BusSelection::deleteallpreferences)
        .field("unlockAllCars", &BusSelection::unlockAllCars)
        .field("shareGameLink", &BusSelection::shareGameLink)
        .method("onNextButtonClick", &BusSelection::onNextButtonClick)
        .method("onPreviousButtonClick", &BusSelection::onPreviousButtonClick)
        .method("busLocking", &BusSelection::busLocking)
        .method("busUnLocking", &BusSelection::busUnLocking)
        .method("lockingLines", &BusSelection::lockingLines)
        .method("UnlockingLines", &BusSelection::UnlockingLines)
        .method("onBuyButtonClick", &BusSelection::onBuyButtonClick)
        .method("onSuccessfulPanelOkButtonClick", &BusSelection::onSuccessfulPanelOkButtonClick)
        .method("onUnSuccessfulPanelOkButtonClick", &BusSelection::onUnSuccessfulPanelOkButtonClick)
        .method("onPlayButtonClick", &BusSelection::onPlayButtonClick)
        .method("setFromGarageBool", &BusSelection::setFromGarageBool)
        .method("onFreeCoinsPanelClick", &BusSelection::onFreeCoinsPanelClick)
        .method("onOffersPanelClick", &BusSelection::onOffersPanelClick)
        .method("onFreeCoinsPanelBackClick", &BusSelection::onFreeCoinsPanelBackClick)
        .method("onOffersPanelBackClick", &BusSelection::onOffersPanelBackClick)
        .method("userClickedOnAButtonInOfferPanel", &BusSelection::userClickedOnAButtonInOfferPanel)
        .method("facebookLikeButton", &BusSelection::facebookLikeButton)
        .method("twitterFollowButton", &BusSelection::twitterFollowButton)
        .method("shareButton", &BusSelection::shareButton)
        .method("youtubeSubscribeButton", &BusSelection::youtubeSubscribeButton)
        .method("linkOpener", &BusSelection::linkOpener)
        .method("shareGameButton", &BusSelection::shareGameButton)
        .method("checkIfOfferAvailedOrNot", &BusSelection::checkIfOfferAvailedOrNot)
        .method("resetCarsPositions", &BusSelection::resetCarsPositions)
        .method("playButtonSound", &BusSelection::playButtonSound);
}

}  // namespace busline
