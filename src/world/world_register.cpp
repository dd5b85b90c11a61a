/*
 * Ties the names used in scenes to the C++ classes of the driving world's scripts. The work is a
 * flat run of add calls on the registry passed in, one per class, and nothing is kept here
 * afterwards. Adding a script takes two edits: the include of its header and a matching add line.
 */
#include "world/world_register.h"

#include "world/animation_player.h"
#include "world/audiobusarrive.h"
#include "world/bus_collision_controller.h"
#include "world/bus_stand_barrier.h"
#include "world/camera_orbit.h"
#include "world/car_collision_controller.h"
#include "world/car_rigid_body.h"
#include "world/change_input.h"
#include "world/character_collision.h"
#include "world/check_post.h"
#include "world/cubetransfornn.h"
#include "world/dashboard_button.h"
#include "world/different_camera_far.h"
#include "world/exit_characters.h"
#include "world/gateworking.h"
#include "world/level_clock.h"
#include "world/level_cutscene_manager.h"
#include "world/my_way_point_manager.h"
#include "world/navmesh_manager.h"
#include "world/object_mover.h"
#include "world/on_enable_scene_game.h"
#include "world/parking_game_script.h"
#include "world/random_girl.h"
#include "world/route_guide.h"
#include "world/speedometer.h"
#include "world/steering_visibility_handler.h"
#include "world/time_manager.h"
#include "world/tire_collision.h"
#include "world/traffic_ai_collision.h"
#include "world/traffic_pass_by.h"
#include "world/traffic_pass_by_short_range.h"
#include "world/trainenable.h"
#include "world/trigger_script.h"
#include "world/tyre.h"

namespace busline {

// The template argument picks the class and the string is the name a scene uses for it. The two
// are spelled alike in each line, odd capitals included, as in carRigidBody, TYRE and
// Cubetransfornn. The compiler checks the class but not the string, so a misspelt name still
// builds. Renaming a class does not rename its string, and scenes that use the old name depend on
// the string staying as it is.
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
    registry.add<TrafficPassBy>("TrafficPassBy");
    registry.add<TrafficPassByShortRange>("TrafficPassByShortRange");
    registry.add<TrafficAICollision>("TrafficAICollision");
    registry.add<DashboardButton>("DashboardButton");
    registry.add<ChangeInput>("ChangeInput");
    registry.add<steeringVisibilityHandler>("steeringVisibilityHandler");
    registry.add<CameraOrbit>("CameraOrbit");
    registry.add<ObjectMover>("ObjectMover");
    registry.add<NavmeshManager>("NavmeshManager");
    registry.add<myWayPointManager>("myWayPointManager");
    registry.add<LevelCutsceneManager>("LevelCutsceneManager");
    registry.add<OnEnableSceneGame>("OnEnableSceneGame");
    registry.add<animationPlayer>("animationPlayer");
    registry.add<randomGirl>("randomGirl");
    registry.add<TRAINENABLE>("TRAINENABLE");
    registry.add<ParkingGameScript>("ParkingGameScript");
    registry.add<RouteGuide>("RouteGuide");
    registry.add<Speedometer>("Speedometer");
}

}  // namespace busline
