#pragma once

#include <span>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

class HoldControl;
class SteeringWheelControl;

enum class MobileControlRole { Gas, Brake, Left, Right, SteeringWheel, Handbrake };

inline std::span<const std::string_view> enumNames(MobileControlRole) {
    static constexpr std::string_view names[] = {"Gas", "Brake", "Left", "Right", "SteeringWheel", "Handbrake"};
    return names;
}

// The on-screen driving controls of the game canvas. Each frame it reads the controls
// assigned to it and hands them to the active player vehicle as its mobile inputs.
// Pedals and arrows are HoldControls, the wheel a SteeringWheelControl; a control whose
// object is inactive reads as untouched. VehicleSettings::mobileController decides
// what steers: the arrows (TouchScreen: left -1, right +1), the wheel (SteeringWheel,
// and Joystick, whose stick sits in the wheel's place), or the tilt a front end writes
// into tiltInput (Gyro).
class MobileControls : public Behaviour {
public:
    Ref<GameObject> gas;
    Ref<GameObject> brake;
    Ref<GameObject> left;
    Ref<GameObject> right;
    Ref<GameObject> steeringWheel;
    Ref<GameObject> handbrake;
    float tiltInput = 0;  // -1..1, the device's tilt
    float tiltSensitivity = 1.5f;

    void assign(MobileControlRole role, Ref<GameObject> control);
    void assignGas(Ref<GameObject> control) { gas = control; }
    void assignBrake(Ref<GameObject> control) { brake = control; }
    void assignLeft(Ref<GameObject> control) { left = control; }
    void assignRight(Ref<GameObject> control) { right = control; }
    void assignSteeringWheel(Ref<GameObject> control) { steeringWheel = control; }
    void assignHandbrake(Ref<GameObject> control) { handbrake = control; }

    // What the controls say right now, for the current controller type.
    DriveInputs read() const;

    void update() override;
    // Hidden controls let go of the bus at once.
    void onDisable() override;

    static void describe(TypeBuilder<MobileControls>& t);

private:
    // A control's component, found on its object once and looked up again only when the
    // assigned object changes or the component dies.
    template <class C>
    struct Found {
        Ref<GameObject> object;
        Ref<C> control;
    };

    template <class C>
    C* live(const Ref<GameObject>& assigned, Found<C>& found) const;
    float held(const Ref<GameObject>& assigned, Found<HoldControl>& found) const;

    mutable Found<HoldControl> gas_, brake_, left_, right_, handbrake_;
    mutable Found<SteeringWheelControl> steeringWheel_;
};

}  // namespace engine
