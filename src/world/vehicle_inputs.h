#pragma once

#include <cstdint>

#include "platform/core/registry.h"

namespace engine {
struct DriveInputs;
}

namespace busline {

// The driver's inputs as one plain record. Each SetInput overload assigns the values it
// names, in its order, and leaves the others as they were.
struct VehicleInputs {
    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;
    float clutchInput = 0;
    float handbrakeInput = 0;
    float boostInput = 0;
    std::int32_t gearInput = 0;

    void SetInput(float throttle, float brake, float steer, float clutch, float handbrake, float boost);
    void SetInput(float throttle, float brake, float steer, float clutch, float handbrake);
    void SetInput(float throttle, float brake, float steer, float handbrake);
    void SetInput(float throttle, float brake, float steer);

    // The same inputs in the vehicle package's form (ranges are its to clamp).
    engine::DriveInputs toDriveInputs() const;

    static void describeRecord(engine::RecordBuilder<VehicleInputs>& r);
};

}  // namespace busline
