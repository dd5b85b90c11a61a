/*
 * Reads a banner view through the ads facade and its manager, checking each link and the index's
 * sign before the cast to an unsigned size.
 */
#include "app/game/ad_slots.h"

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"

namespace app {

const engine::ads::BannerView* bannerInSlot(int index) {
    auto* facade = busline::AdsController::Instance.get();
    auto* manager = facade ? facade->_admobManager.get() : nullptr;
    if (!manager || index < 0 || static_cast<std::size_t>(index) >= manager->_bannerViews.size())
        return nullptr;
    return manager->_bannerViews[static_cast<std::size_t>(index)].get();
}

}  // namespace app
