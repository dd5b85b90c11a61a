/*
 * Describes the package's statics to the engine; mobileController is given TouchScreen as its
 * default, while activePlayerVehicle is given none.
 */
#include "platform/vehicle/vehicle_settings.h"

#include "platform/vehicle/vehicle_controller.h"

namespace engine {

void VehicleSettings::describe(TypeBuilder<VehicleSettings>& t) {
    t.staticField("mobileController", &VehicleSettings::mobileController, MobileController::TouchScreen)
        .staticField("activePlayerVehicle", &VehicleSettings::activePlayerVehicle);
}

}  // namespace engine
