/*
 * Collects the on-screen controls into one set of drive inputs and passes it to the active player
 * vehicle every update. read() asks live() for each control's usable component, takes its input
 * and clamps the combined result. The component lookups are cached in mutable members, which is
 * why the const read() can fill them.
 */
#include "platform/vehicle/mobile_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/hold_control.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/vehicle_settings.h"

namespace engine {

// Answers null for an unassigned or inactive object and for a disabled component. The cache
// remembers which object it was filled from, so a reassigned control is noticed here without any
// reset. An object lacking the component is searched again on each call, because the cached
// pointer stays null.
template <class C>
C* MobileControls::live(const Ref<GameObject>& assigned, Found<C>& found) const {
    GameObject* g = assigned.get();
    if (!g || !g->activeInHierarchy())
        return nullptr;
    C* c = found.control.get();
    if (!c || found.object.get() != g) {
        c = g->getComponent<C>();
        found.object = g;
        found.control = c;
    }
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

float MobileControls::held(const Ref<GameObject>& assigned, Found<HoldControl>& found) const {
    auto* c = live(assigned, found);
    return c ? c->input : 0.0f;
}

// Changing the reference is enough; live() compares it with the cached object on the next read.
void MobileControls::assign(MobileControlRole role, Ref<GameObject> control) {
    switch (role) {
        case MobileControlRole::Gas:
            gas = control;
            break;
        case MobileControlRole::Brake:
            brake = control;
            break;
        case MobileControlRole::Left:
            left = control;
            break;
        case MobileControlRole::Right:
            right = control;
            break;
        case MobileControlRole::SteeringWheel:
            steeringWheel = control;
            break;
        case MobileControlRole::Handbrake:
            handbrake = control;
            break;
    }
}

DriveInputs MobileControls::read() const {
    DriveInputs in;
    in.throttle = held(gas, gas_);
    in.brake = held(brake, brake_);
    in.handbrake = held(handbrake, handbrake_);
    switch (VehicleSettings::mobileController) {
        case MobileController::TouchScreen:
            // The arrows are subtracted, so both held fully cancel out, and right at 0.6 with left
            // at 0.2 steers 0.4.
            in.steer = held(right, right_) - held(left, left_);
            break;
        case MobileController::SteeringWheel:
        case MobileController::Joystick:
            // Without a usable wheel, steer keeps the default it got from DriveInputs.
            if (auto* c = live(steeringWheel, steeringWheel_))
                in.steer = c->input;
            break;
        case MobileController::Gyro:
            // A tilt of 0.5 at sensitivity 1.5 steers 0.75; a tilt that is not finite counts as
            // level.
            in.steer = std::isfinite(tiltInput) ? tiltInput * tiltSensitivity : 0.0f;
            break;
    }
    return in.clamped();
}

void MobileControls::update() {
    if (VehicleController* vehicle = VehicleController::activePlayerVehicle())
        vehicle->setMobileInputs(read());
}

void MobileControls::onDisable() {
    // The vehicle is handed default inputs because the last ones sent could otherwise stay in
    // force once the updates stop.
    if (VehicleController* vehicle = VehicleController::activePlayerVehicle())
        vehicle->setMobileInputs({});
}

void MobileControls::describe(TypeBuilder<MobileControls>& t) {
    t.field("gas", &MobileControls::gas)
        .field("brake", &MobileControls::brake)
        .field("left", &MobileControls::left)
        .field("right", &MobileControls::right)
        .field("steeringWheel", &MobileControls::steeringWheel)
        .field("handbrake", &MobileControls::handbrake)
        .field("tiltInput", &MobileControls::tiltInput)
        .field("tiltSensitivity", &MobileControls::tiltSensitivity)
        .method("assignGas", &MobileControls::assignGas)
        .method("assignBrake", &MobileControls::assignBrake)
        .method("assignLeft", &MobileControls::assignLeft)
        .method("assignRight", &MobileControls::assignRight)
        .method("assignSteeringWheel", &MobileControls::assignSteeringWheel)
        .method("assignHandbrake", &MobileControls::assignHandbrake);
}

}  // namespace engine
