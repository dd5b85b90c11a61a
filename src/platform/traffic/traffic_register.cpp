/*
 * Adds six traffic component types to the caller's registry, each under a string that matches its
 * class name, so that one call makes them available there by name.
 */
#include "platform/traffic/traffic_register.h"

#include "platform/traffic/music_playlist.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_control.h"
#include "platform/traffic/waypoint_mover.h"
#include "platform/traffic/waypoint_path.h"

namespace engine {

void registerTrafficTypes(Registry& registry) {
    registry.add<WaypointPath>("WaypointPath");
    registry.add<WaypointMover>("WaypointMover");
    registry.add<MusicPlaylist>("MusicPlaylist");
    registry.add<TrafficCar>("TrafficCar");
    registry.add<TrafficSpawner>("TrafficSpawner");
    registry.add<TrafficControl>("TrafficControl");
}

}  // namespace engine
