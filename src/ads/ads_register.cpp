/*
 * Enters the ad and analytics script types into the engine's registry, each under a string equal
 * to its class name, so renaming a class leaves its registered name as it was until the string is
 * changed too.
 */
#include "ads/ads_register.h"

#include "platform/services/ads_services_register.h"

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "ads/att_permission_request.h"
#include "ads/fire_base_initializer.h"
#include "ads/firebase_analytics_handler.h"
#include "ads/game_analytics_initializer.h"
#include "ads/max_mediation.h"
#include "ads/testingads.h"

namespace busline {

void registerAdsTypes(engine::Registry& registry) {
    // The engine's own ad service types go in first, ahead of the scripts that refer to them.
    engine::registerAdServiceTypes(registry);
    registry.add<GameAnalyticsInitializer>("GameAnalyticsInitializer");
    registry.add<FireBaseInitializer>("FireBaseInitializer");
    registry.add<FirebaseAnalyticsHandler>("FirebaseAnalyticsHandler");
    registry.add<AttPermissionRequest>("AttPermissionRequest");
    registry.add<AdmobManager>("AdmobManager");
    registry.add<MaxMediation>("MaxMediation");
    registry.add<AdsController>("AdsController");
    registry.add<Testingads>("Testingads");
}

}  // namespace busline
