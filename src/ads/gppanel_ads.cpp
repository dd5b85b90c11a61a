/*
 * Swaps the top-right banner for the adaptive top one while enabled, and swaps back on disable;
 * without an AdsController both do nothing.
 */
#include "ads/gppanel_ads.h"

#include "ads/ads_controller.h"

namespace busline {

void GppanelAds::onEnable() {
    if (auto* ads = AdsController::Instance.get()) {
        ads->hideAdMobBannerTopRight();
        ads->showAdmobAdpativeBannerTop();
    }
}

void GppanelAds::onDisable() {
    if (auto* ads = AdsController::Instance.get()) {
        ads->hideAdmobAdpativeBannerTop();
        ads->hideAdMobRectangleBannerBottomLeft();
        ads->showAdMobBannerTopRight();
    }
}

}  // namespace busline
