/*
 * Passes the level's ad requests to the facade, which is looked up afresh on each call; true means
 * only that the request was handed over, not that an ad appeared.
 */
#include "level/level_ads.h"

#include "ads/ads_controller.h"

namespace busline::level_ads {

bool showLevelBanners() {
    auto* ads = AdsController::Instance.get();
    if (!ads)
        return false;
    ads->HideAllBanners_Admob();
    ads->showAdMobBannerTopRight();
    return true;
}

bool showRewardedWithLoading(std::function<void()> reward, std::function<void()> failed) {
    auto* ads = AdsController::Instance.get();
    if (!ads)
        return false;
    ads->ShowRewardedAd_Loading_Admob(std::move(reward), std::move(failed));
    return true;
}

}  // namespace busline::level_ads
