/*
 * Gives vehicle tests a bus they can drive and measure. SetUp() runs the base fixture's set-up,
 * installs the systems on its engine and then creates the bus, which the accessors and drive() use
 * from then on. A test usually drives for a stretch of simulated time and then reads the position,
 * the yaw or the log.
 */
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "platform/components/audio.h"
#include "platform/components/components_register.h"
#include "platform/components/physics.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_register.h"

#include "support/engine_fixture.h"

namespace vehicle_testing {

struct Registered {
    Registered() {
        engine::registerPhysicsTypes(engine::Registry::global());
        engine::registerComponentTypes(engine::Registry::global());
        engine::registerVehicleTypes(engine::Registry::global());
    }
};

// Heading in degrees on the ground plane, ignoring pitch: 0 faces +z, and a forward of (1, 0, 0)
// gives atan2(1, 0), so 90. It wraps at 180, so a turn across -z jumps in sign.
inline float yawOf(const engine::Transform& t) {
    engine::Vector3 f = t.forward();
    return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

// Counts matching lines, not matches: a line holding the fragment twice adds 1.
inline int countLines(const engine::Log& log, const std::string& fragment) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
}

// An engine with the physics and the vehicle systems, and a bus standing at the origin
// facing +z with its engine running.
class VehicleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        install();
        bus = &makeBus("bus");
    }
    void install() {
        engine::installPhysics(e());
        engine::installComponentSystems(e());
        engine::installVehicleSystems(e());
    }
    engine::VehicleController& makeBus(const std::string& name) {
        engine::GameObject& g = object(name);
        g.tag = "Player";
        g.addComponent<engine::Rigidbody>();
        auto& v = g.addComponent<engine::VehicleController>();
        v.startEngine();
        return v;
    }
    engine::Rigidbody& body() { return *bus->getComponent<engine::Rigidbody>(); }
    engine::Vector3 at() { return bus->transform().position(); }
    // Holds the inputs for `seconds`, then lets go.
    void drive(float throttle, float brake, float steer, double seconds, float handbrake = 0) {
        // The handbrake is last in both calls, but here seconds stands before it.
        bus->holdInputs(throttle, brake, steer, handbrake);
        runFor(seconds);
        bus->releaseHeldInputs();
    }

    // Set by SetUp(). Further calls to makeBus() leave it alone, so drive(), body() and at() stay
    // with the first bus.
    engine::VehicleController* bus = nullptr;
};

}  // namespace vehicle_testing
