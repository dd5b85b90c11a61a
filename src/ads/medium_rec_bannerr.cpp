#include "ads/medium_rec_bannerr.h"

#include "ads/ads_controller.h"

namespace busline {

// A scene without the facade simply shows no banner.
void MediumRecBannerr::onEnable() {
    if (auto* ads = AdsController::Instance.get())
        ads->showAdMobRectangleBannerBottomLeft();
}

void MediumRecBannerr::onDisable() {
    if (auto* ads = AdsController::Instance.get())
        ads->hideAdMobRectangleBannerBottomLeft();
}

}  // namespace busline
