#include "world/world_register.h"

#include "world/bus_collision_controller.h"
#include "world/car_rigid_body.h"
#include "world/different_camera_far.h"
#include "world/level_clock.h"
#include "world/time_manager.h"
#include "world/audiobusarrive.h"
#include "world/bus_stand_barrier.h"
#include "world/car_collision_controller.h"
#include "world/character_collision.h"
#include "world/check_post.h"
#include "world/cubetransfornn.h"
#include "world/exit_characters.h"
#include "world/gateworking.h"
#include "world/tire_collision.h"
#include "world/trigger_script.h"
#include "world/tyre.h"

namespace busline {

void registerWorldTypes(engine::Registry& registry) {
    registry.add<TimeManager>("TimeManager");
    registry.add<LevelClock>("LevelClock");
    registry.add<carRigidBody>("carRigidBody");
    registry.add<BusCollisionController>("BusCollisionController");
    registry.add<differentCameraFar>("differentCameraFar");
    registry.add<CarCollisionController>("CarCollisionController");
    registry.add<TriggerScript>("TriggerScript");
    registry.add<CharacterCollision>("CharacterCollision");
    registry.add<exitCharacters>("exitCharacters");
    registry.add<TYRE>("TYRE");
    registry.add<audiobusarrive>("audiobusarrive");
    registry.add<BusStandBarrier>("BusStandBarrier");
    registry.add<Gateworking>("Gateworking");
    registry.add<Cubetransfornn>("Cubetransfornn");
    registry.add<tireCollision>("tireCollision");
    registry.add<CheckPost>("CheckPost");
}

}  // namespace busline
