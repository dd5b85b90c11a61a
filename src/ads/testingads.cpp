/*
 * Looks up the ad facade afresh at each button press and passes the call on, so no pointer to it
 * is kept between presses. ShowRewarded() takes the real ad path and logs when the reward comes,
 * whereas REWARD() writes the same line at once without the facade.
 */
#include "ads/testingads.h"

#include "ads/ads_controller.h"

namespace busline {

void Testingads::ShowBanner(int index) {
    if (auto* ads = AdsController::Instance.get())
        ads->ShowBannerAd_Admob(index);
}

void Testingads::HideBanner(int index) {
    if (auto* ads = AdsController::Instance.get())
        ads->HideBannerAd_Admob(index);
}

void Testingads::DestroyBanner(int index) {
    if (auto* ads = AdsController::Instance.get())
        ads->DestroyBanner_Admob(index);
}

void Testingads::ShowInterStitial() {
    if (auto* ads = AdsController::Instance.get())
        ads->ShowInterstitialAd_Admob();
}

void Testingads::ShowRewarded() {
    // The reward may arrive after the panel has gone; the line needs nothing of it.
    if (auto* ads = AdsController::Instance.get())
        ads->ShowRewardedAd_Admob([] { engine::debugLog("REWARDED"); });
}

void Testingads::REWARD() {
    engine::debugLog("REWARDED");
}

void Testingads::describe(engine::TypeBuilder<Testingads>& t) {
    // The strings are the names the handlers are registered under; renaming a C++ method alone
    // leaves them as they are.
    t.method("ShowBanner", &Testingads::ShowBanner)
        .method("HideBanner", &Testingads::HideBanner)
        .method("DestroyBanner", &Testingads::DestroyBanner)
        .method("ShowInterStitial", &Testingads::ShowInterStitial)
        .method("ShowRewarded", &Testingads::ShowRewarded)
        .method("REWARD", &Testingads::REWARD);
}

}  // namespace busline
