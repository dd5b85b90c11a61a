/*
 * Puts the game's engine together in two stages: type registration, then construction with its
 * systems. makeEngine calls registerAllTypes itself, so a caller need not do so first. The
 * registry is global and filled once per process, while each makeEngine call builds a separate
 * engine and installs the systems on it anew.
 */
#include "app/game/engine_factory.h"

#include "platform/components/components_register.h"
#include "platform/components/physics_register.h"
#include "platform/roads/roads_register.h"
#include "platform/services/ads_services_register.h"
#include "platform/services/services_register.h"
#include "platform/traffic/traffic_register.h"
#include "platform/ui/ui_register.h"
#include "platform/vehicle/vehicle_register.h"

#include "ads/ads_register.h"
#include "ads/placements_register.h"
#include "garage/garage_register.h"
#include "level/level_register.h"
#include "menus/menus_register.h"
#include "state/saved_keys.h"
#include "state/state_register.h"
#include "world/world_register.h"

namespace app {

void registerAllTypes() {
    // The lambda runs as the static is first initialised: later calls skip it, and a concurrent
    // first call waits until it has finished.
    static const bool done = [] {
        engine::Registry& registry = engine::Registry::global();
        // Platform layers first: the game's types name their bases among them.
        engine::registerPhysicsTypes(registry);
        engine::registerComponentTypes(registry);
        engine::registerUiTypes(registry);
        engine::registerServiceTypes(registry);
        engine::registerAdServiceTypes(registry);
        engine::registerVehicleTypes(registry);
        engine::registerRoadTypes(registry);
        engine::registerTrafficTypes(registry);
        // The game's own types, one call per layer.
        busline::registerAdsTypes(registry);
        busline::registerPlacementTypes(registry);
        busline::registerStateTypes(registry);
        busline::registerLevelTypes(registry);
        busline::registerWorldTypes(registry);
        busline::registerMenuTypes(registry);
        busline::registerGarageTypes(registry);
        return true;
    }();
    (void)done;
}

std::unique_ptr<engine::Engine> makeEngine(engine::EngineConfig config) {
    // Types before the engine, so that it resets their statics as it starts.
    registerAllTypes();
    // Has to be set before the std::move below hands config over to the engine.
    config.buildList = busline::scenes::buildList();
    auto e = std::make_unique<engine::Engine>(std::move(config));
    // The install calls take the finished engine by reference, so they can only follow its
    // construction.
    engine::installPhysics(*e);
    engine::installComponentSystems(*e);
    engine::installUiSystems(*e);
    engine::installServices(*e);
    engine::installAdServices(*e);
    engine::installVehicleSystems(*e);
    return e;
}

}  // namespace app
