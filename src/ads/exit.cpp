/*
 * Shows the bottom-left rectangle when enabled and hides it when disabled; without an
 * AdsController nothing happens.
 */
#include "ads/exit.h"

#include "ads/ads_controller.h"

namespace busline {

void exit::onEnable() {
    if (auto* ads = AdsController::Instance.get())
        ads->showAdMobRectangleBannerBottomLeft();
}

void exit::onDisable() {
    if (auto* ads = AdsController::Instance.get())
        ads->hideAdMobRectangleBannerBottomLeft();
}

}  // namespace busline
