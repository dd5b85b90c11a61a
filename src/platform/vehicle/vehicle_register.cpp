/*
 * Connects the vehicle scripts to the engine in two separate steps: one enters the types in a
 * registry under fixed names, the other works on a single engine and gives it the camera system.
 */
#include "platform/vehicle/vehicle_register.h"

#include "platform/vehicle/hold_control.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace engine {

void registerVehicleTypes(Registry& registry) {
    registry.add<VehicleSettings>("VehicleSettings");
    registry.add<VehicleController>("VehicleController");
    registry.add<VehicleCamera>("VehicleCamera");
    registry.add<MobileControls>("MobileControls");
    registry.add<HoldControl>("HoldControl");
    registry.add<SteeringWheelControl>("SteeringWheelControl");
}

void installVehicleSystems(Engine& engine) {
    // Looking the system up first means a repeated call on the same engine adds no second one.
    if (!engine.system<VehicleCameraSystem>())
        engine.addSystem<VehicleCameraSystem>();
}

}  // namespace engine
