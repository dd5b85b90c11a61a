#pragma once

#include <span>
#include <string_view>

#include "platform/core/engine.h"

namespace engine {

class VehicleController;

// How the on-screen controls steer: arrow buttons, device tilt, a steering wheel or a stick.
enum class MobileController { TouchScreen, Gyro, SteeringWheel, Joystick };

inline std::span<const std::string_view> enumNames(MobileController) {
    static constexpr std::string_view names[] = {"TouchScreen", "Gyro", "SteeringWheel", "Joystick"};
    return names;
}

// Package-wide settings, held in statics so that they go back to their defaults with
// every engine start. Registered as "VehicleSettings"; it needs no object in the scene.
class VehicleSettings : public Behaviour {
public:
    static inline MobileController mobileController = MobileController::TouchScreen;
    // The bus the player drives: the one the vehicle camera follows, or the one last made
    // the player vehicle. The dashboard and the mobile controls act on it.
    static inline Ref<VehicleController> activePlayerVehicle;

    static void setMobileController(MobileController type) { mobileController = type; }

    static void describe(TypeBuilder<VehicleSettings>& t);
};

}  // namespace engine
