#pragma once

// Drive trials: a bus's figures measured on a flat, open road in simulated time, one
// physics step per frame, as a test track would measure them.
//   DriveFigures, measureDrive   the trials of one bus standing alone in an engine
//   TrialBus, trialBuses         the buses of a scene file, each as a scene of its own

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

struct DriveFigures {
    double zeroTo50 = 0;       // s of full throttle from rest to 50 km/h
    double topSpeed = 0;       // km/h: the most four minutes of full throttle reach
    double toTopSpeed = 0;     // s from rest to within 1 km/h of topSpeed
    double brakeFrom50 = 0;    // s of the service brake fully down from 50 km/h to a stop
    double stopDistance = 0;   // m covered while doing so
    double turningCircle = 0;  // m kerb to kerb at full lock: the outer front corner's circle, measured
};

// Runs the trials on `bus`, which must be the only body of the engine's scene (with
// the physics and vehicle systems installed); its Rigidbody is taken off gravity (the
// road is level) and the bus is put back at the origin before each trial. halfWidth and
// frontReach: the body either side of the centre line and in front of the pivot (m).
// Leaves the bus standing at the origin with its inputs released.
DriveFigures measureDrive(Engine& engine, VehicleController& bus, float halfWidth, float frontReach);

// One bus of a scene file: its name and a scene text holding only its object with the
// Rigidbody, the BoxCollider and the VehicleController (references between objects
// dropped), which a bare engine with the physics and vehicle types can load.
struct TrialBus {
    std::string name;
    std::string sceneText;
};
// Every object of the scene file's JSON that carries a VehicleController.
std::vector<TrialBus> trialBuses(const Json& scene);

}  // namespace engine
