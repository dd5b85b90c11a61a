/*
 * Adds the ad network and analytics systems to an engine, and registers the consent component by
 * name.
 */
#include "platform/services/ads_services_register.h"

#include "platform/services/ad_network.h"
#include "platform/services/ad_sdk.h"
#include "platform/services/analytics.h"

namespace engine {

void installAdServices(Engine& engine) {
    // Systems already present are kept, so calling again adds nothing.
    if (!engine.system<ads::AdNetwork>())
        engine.addSystem<ads::AdNetwork>(engine);
    if (!engine.system<Analytics>())
        engine.addSystem<Analytics>(engine);
}

void registerAdServiceTypes(Registry& registry) {
    registry.add<ads::ConsentController>("ConsentController");
}

}  // namespace engine
