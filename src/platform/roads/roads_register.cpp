/*
 * Adds the road network and level route behaviours to a registry under their type names.
 */
#include "platform/roads/roads_register.h"

#include "platform/core/registry.h"
#include "platform/roads/level_route.h"
#include "platform/roads/road_network.h"

namespace engine {

void registerRoadTypes(Registry& registry) {
    registry.add<RoadNetwork>("RoadNetwork");
    registry.add<LevelRoute>("LevelRoute");
}

}  // namespace engine
