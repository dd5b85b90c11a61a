#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/components/collider.h"
#include "platform/core/engine.h"
#include "platform/roads/polyline.h"

namespace engine {

class TrafficCar;

// Watches the traffic of a running world for the faults a long run would show: two cars
// of a network whose boxes overlap, a car overlapping something it should stop for (the
// bus) by more than a contact's depth, and a car that stands still for long, with or
// without a reason it can name. `look` once per physics step (after the step); a look
// while the game's clock stands counts nothing.
class TrafficWatch {
public:
    float contactDepth = 0.05f;  // metres of overlap with the bus that still count as touching

    void look(Engine& engine, const std::string& avoidTag = "Player");

    struct Figures {
        std::int64_t steps = 0;
        int cars = 0;                  // on a network, at the last look
        std::int64_t carOverlaps = 0;  // pairs of cars overlapping, summed over the steps
        std::int64_t busOverlaps = 0;  // cars into the bus beyond a contact, summed over the steps
        float longestStill = 0;        // seconds, any car, for any reason
        float longestUnexplained = 0;  // seconds standing while naming no reason
        float metres = 0;              // driven by all the cars together
        std::string worst;             // the car that stood longest, and why
    };
    const Figures& figures() const { return figures_; }
    std::string summary() const;

private:
    struct Seen {
        float still = 0;
        float unexplained = 0;
        Vector3 at;
        bool known = false;
    };
    std::unordered_map<const TrafficCar*, Seen> seen_;
    double lastTime_ = -1;
    double seconds_ = 0;
    Figures figures_;
};

// Drives a body (the bus of a soak) along a line at `speed`, standing `standSeconds`
// every `standEvery` metres as at a stop, and waiting whenever a car stands in the
// `clearance` metres ahead of its box, unless that car waits for the bus (then only
// where it would touch it). It never drives into traffic: what the watch counts against
// the bus is then the traffic's doing. At the end of the line it starts
// over from the first point once that place is clear.
class RouteWalker : public Behaviour {
public:
    Polyline line;
    float speed = 8;
    float standEvery = 300;
    float standSeconds = 20;
    float clearance = 3;
    float height = 1.5f;

    float travelled() const { return travelled_; }
    void fixedUpdate() override;
    static void describe(TypeBuilder<RouteWalker>&) {}

private:
    float along_ = 0;
    float travelled_ = 0;
    float stood_ = 0;
    float nextStand_ = -1;
    bool placed_ = false;
};

}  // namespace engine
