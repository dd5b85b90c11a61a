/*
 * Carries the driver's inputs from whoever sets them to the vehicle code. SetInput stores its
 * arguments with no clamping, toDriveInputs copies the stored values field by field into the
 * vehicle package's struct, and describeRecord lists the same seven fields by name.
 */
#include "world/vehicle_inputs.h"

#include "platform/vehicle/vehicle_controller.h"

namespace busline {

void VehicleInputs::describeRecord(engine::RecordBuilder<VehicleInputs>& r) {
    r.field("throttleInput", &VehicleInputs::throttleInput)
        .field("brakeInput", &VehicleInputs::brakeInput)
        .field("steerInput", &VehicleInputs::steerInput)
        .field("clutchInput", &VehicleInputs::clutchInput)
        .field("handbrakeInput", &VehicleInputs::handbrakeInput)
        .field("boostInput", &VehicleInputs::boostInput)
        .field("gearInput", &VehicleInputs::gearInput);
}

void VehicleInputs::SetInput(float throttle, float brake, float steer, float clutch, float handbrake, float boost) {
    throttleInput = throttle;
    brakeInput = brake;
    steerInput = steer;
    clutchInput = clutch;
    handbrakeInput = handbrake;
    boostInput = boost;
}

void VehicleInputs::SetInput(float throttle, float brake, float steer, float clutch, float handbrake) {
    throttleInput = throttle;
    brakeInput = brake;
    steerInput = steer;
    clutchInput = clutch;
    handbrakeInput = handbrake;
}

// The fourth argument here is the handbrake, while in the longer overloads it is the clutch:
// SetInput(1, 0, 0, 1) sets handbrakeInput to 1 and keeps the previous clutchInput.
void VehicleInputs::SetInput(float throttle, float brake, float steer, float handbrake) {
    throttleInput = throttle;
    brakeInput = brake;
    steerInput = steer;
    handbrakeInput = handbrake;
}

void VehicleInputs::SetInput(float throttle, float brake, float steer) {
    throttleInput = throttle;
    brakeInput = brake;
    steerInput = steer;
}

// No SetInput overload writes gearInput, so the gear passed on stays 0 until other code sets the
// field.
engine::DriveInputs VehicleInputs::toDriveInputs() const {
    engine::DriveInputs in;
    in.throttle = throttleInput;
    in.brake = brakeInput;
    in.steer = steerInput;
    in.clutch = clutchInput;
    in.handbrake = handbrakeInput;
    in.boost = boostInput;
    in.gear = gearInput;
    return in;
}

}  // namespace busline
