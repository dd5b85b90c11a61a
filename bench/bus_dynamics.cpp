// The bus figures report (not a timing): for every bus of the garage, as the driving scene
// builds it, the drive trials' figures in simulated time: 0-50 km/h, top speed, the
// service brake from 50 km/h (time and distance) and the kerb-to-kerb turning circle.
//   bus_dynamics [SCENE.json ...]    default: the shipped content/scenes/driving.json
// Arguments starting with "--" (those scripts/bench passes to every benchmark) are ignored.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/components/collider.h"
#include "platform/components/components_register.h"
#include "platform/components/physics_register.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/scene_file.h"
#include "platform/vehicle/drive_trials.h"
#include "platform/vehicle/vehicle_register.h"

using namespace engine;

namespace {

// Returns 0 once every bus has its row, and also when the scene yields no buses. The first bus
// that cannot be set up ends the report with 1, leaving the rows already printed and skipping the
// buses after it.
int report(const std::filesystem::path& file) {
    FileRead read = readRegularFile(file);
    if (!read.ok) {
        fmt::print(stderr, "bus_dynamics: {}: {}\n", file.string(), read.error);
        return 1;
    }
    Json scene = Json::parse(read.text, nullptr, false);
    std::vector<TrialBus> buses = trialBuses(scene);
    fmt::print("{}: {} buses, simulated time, level road\n", file.string(), buses.size());
    fmt::print("{:<8} {:>9} {:>9} {:>10} {:>10} {:>10} {:>9} {:>9}\n", "bus", "0-50 s", "top km/h", "to top s", "50-0 s",
               "stop m", "circle m", "geometry");
    for (const TrialBus& b : buses) {
        EngineConfig config;
        config.echoLog = false;
        // Built inside the loop, so each bus drives in an engine of its own and nothing left by
        // one trial carries into the next.
        Engine e(config);
        installPhysics(e);
        installComponentSystems(e);
        installVehicleSystems(e);
        std::vector<std::string> problems;
        auto doc = readSceneText(b.sceneText, b.name, e.registry(), e.assets(), problems);
        if (!doc) {
            for (const auto& p : problems) fmt::print(stderr, "bus_dynamics: {}\n", p);
            return 1;
        }
        auto objects = instantiateDocument(*doc, e);
        // Only the first object is looked at, so the bus must come first in its scene text. An
        // empty list gives null and ends in the message below.
        VehicleController* bus = objects.empty() ? nullptr : objects.front()->getComponent<VehicleController>();
        const BoxCollider* box = bus ? bus->getComponent<BoxCollider>() : nullptr;
        if (!bus || !box) {
            fmt::print(stderr, "bus_dynamics: {} has no drive or no box\n", b.name);
            return 1;
        }
        // Reach of the farther side from the object's origin, not from the box's middle: a box 2.5
        // wide centred at x = -0.1 gives 1.25 + 0.1 = 1.35.
        const float halfWidth = box->size.x / 2 + std::abs(box->center.x);
        const float frontReach = box->center.z + box->size.z / 2;
        DriveFigures f = measureDrive(e, *bus, halfWidth, frontReach);
        // The last column is the controller's own circle for the same two extents, printed beside
        // the one from the trial.
        fmt::print("{:<8} {:>9.1f} {:>9.1f} {:>10.1f} {:>10.2f} {:>10.1f} {:>9.1f} {:>9.1f}\n", b.name, f.zeroTo50, f.topSpeed,
                   f.toTopSpeed, f.brakeFrom50, f.stopDistance, f.turningCircle, bus->turningCircle(halfWidth, frontReach));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    registerPhysicsTypes(Registry::global());
    registerComponentTypes(Registry::global());
    registerVehicleTypes(Registry::global());
    std::vector<std::filesystem::path> files;
    // Searching from position 0 matches a prefix only, so "a--b.json" is kept as a file.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0)
            files.emplace_back(argv[i]);
    // Also reached when flags were the only arguments.
    if (files.empty())
        files.push_back(std::filesystem::path(BUSLINE_CONTENT_DIR) / "scenes" / "driving.json");
    int failed = 0;
    // The report runs for each file even after a failure, and one 1 is enough to make the exit
    // status 1.
    for (const auto& file : files) failed |= report(file);
    return failed;
}
