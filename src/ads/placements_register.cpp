/*
 * Adds the ad placement components to the engine's registry, each under a text name. The registry
 * is the caller's, and nothing is kept here.
 */
#include "ads/placements_register.h"

#include "ads/ad_event_controller.h"
#include "ads/custom_banner_system.h"
#include "ads/exit.h"
#include "ads/free_coins1st_time.h"
#include "ads/gppanel_ads.h"
#include "ads/max_mediation.h"
#include "ads/medium_rec_bannerr.h"
#include "ads/offers.h"
#include "ads/pause_ads.h"
#include "ads/reward_testing_system.h"
#include "ads/rewarded_counter.h"
#include "ads/rewarded_panel.h"
#include "ads/rewarded_video_request.h"

namespace busline {

void registerPlacementTypes(engine::Registry& registry) {
    // Each name matches its class letter for letter, including the lower-case exit and offers.
    // RewardTestingSystem shows why spelling matters: it finds types in the registry by such
    // names. The two it asks for, MainMenuManager and GameManager, are not added here.
    registry.add<GppanelAds>("GppanelAds");
    registry.add<MediumRecBannerr>("MediumRecBannerr");
    registry.add<exit>("exit");
    registry.add<CustomBannerSystem>("CustomBannerSystem");
    registry.add<PauseAds>("PauseAds");
    registry.add<offers>("offers");
    registry.add<AdEventController>("AdEventController");
    registry.add<RewardedPanel>("RewardedPanel");
    registry.add<RewardTestingSystem>("RewardTestingSystem");
    registry.add<RewardedCounter>("RewardedCounter");
    registry.add<RewardedVideoRequest>("RewardedVideoRequest");
    // The facade's own registration names it too; adding it again changes nothing.
    registry.add<MaxMediation>("MaxMediation");
    registry.add<FreeCoins1stTime>("FreeCoins1stTime");
}

}  // namespace busline
