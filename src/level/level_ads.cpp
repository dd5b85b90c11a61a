#include "level/level_ads.h"

#if __has_include("ads/ads_controller.h")
#include "ads/ads_controller.h"
#define BUSLINE_HAS_ADS 1
#else
#define BUSLINE_HAS_ADS 0
#endif

namespace busline::level_ads {

bool showLevelBanners() {
#if BUSLINE_HAS_ADS
    if (auto* ads = AdsController::Instance.get()) {
        ads->HideAllBanners_Admob();
        ads->showAdMobBannerTopRight();
        return true;
    }
#endif
    return false;
}

bool showRewardedWithLoading(std::function<void()> reward, std::function<void()> failed) {
#if BUSLINE_HAS_ADS
    if (auto* ads = AdsController::Instance.get()) {
        ads->ShowRewardedAd_Loading_Admob(std::move(reward), std::move(failed));
        return true;
    }
#else
    (void)reward;
    (void)failed;
#endif
    return false;
}

}  // namespace busline::level_ads
