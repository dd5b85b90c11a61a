#include "world/world_register.h"

#include "world/bus_collision_controller.h"
#include "world/car_rigid_body.h"
#include "world/different_camera_far.h"
#include "world/level_clock.h"
#include "world/time_manager.h"

namespace busline {

void registerWorldTypes(engine::Registry& registry) {
    registry.add<TimeManager>("TimeManager");
    registry.add<LevelClock>("LevelClock");
    registry.add<carRigidBody>("carRigidBody");
    registry.add<BusCollisionController>("BusCollisionController");
    registry.add<differentCameraFar>("differentCameraFar");
}

}  // namespace busline
