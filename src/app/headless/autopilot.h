#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/roads/polyline.h"

namespace engine {
class BoxCollider;
class Collider;
class LevelRoute;
class MobileControls;
class Rigidbody;
class RoadNetwork;
class VehicleController;
}  // namespace engine

// The scenario's autopilot (`drive route`): drives the player's bus along the active
// level's route with the pedals and the wheel only, as a careful driver would. It keeps
// its lane by pure pursuit on the route's line, plans its speed from the bends, the stops
// and whatever solid thing stands in its lane ahead, stands still at each stop of the
// route and hands back to the scenario as soon as the level takes the bus over.
//
// In order: the pure parts (speed plan, pedals, steering), then the driver itself.
namespace app::headless {

// ---------------------------------------------------------------- the pure parts

namespace pilot {

// The highest speed (m/s) from which the bus still slows to `target` within `gap` metres
// braking at `decel` m/s²; `target` itself when there is no room left.
float brakingSpeed(float gap, float target, float decel);

// The speed (m/s) a bend of `curvature` (1/m, either sign) is taken at with at most
// `lateral` m/s² of sideways pull; `cap` on a straight.
float cornerSpeed(float curvature, float lateral, float cap);

// How sharply the line bends around `d`: the change of heading over the `half` metres
// either side of it, per metre (1/m; positive to the right).
float curvatureAt(const engine::Polyline& line, float d, float half);

// How sharply a line bends along its length, sampled every `step` metres once (the
// curvature about each sample, as curvatureAt with `half`), so that planning the speed
// reads numbers instead of measuring the line again every frame.
class BendProfile {
public:
    BendProfile() = default;
    explicit BendProfile(const engine::Polyline& line, float step = 2.0f, float half = 4.0f);
    float length() const { return length_; }
    float step() const { return step_; }
    std::size_t samples() const { return curvature_.size(); }
    // The curvature at sample i (at i * step metres).
    float curvature(std::size_t i) const { return i < curvature_.size() ? curvature_[i] : 0.0f; }

private:
    std::vector<float> curvature_;
    float step_ = 2, length_ = 0;
};

// How fast the bus may go now, standing `progress` metres along the line: the cruise
// speed, held down by every bend up to `ahead` metres on (taken early enough to brake for
// it) and by `stopGap` metres to where it must stand still (negative: no stop ahead).
struct SpeedLimits {
    float cruise = 11.1f;  // m/s
    float lateral = 1.6f;  // m/s² in bends
    float decel = 1.8f;    // m/s² of planned braking
    float ahead = 80;      // metres of the line looked at
    float creep = 1.2f;    // m/s: the last metres to a stop
};
float plannedSpeed(const BendProfile& bends, float progress, float stopGap, const SpeedLimits& limits);

// The pedals for going from `speed` to `target` (m/s) on a bus whose full brake takes off
// `brakeDecel` m/s². Below a crawl with a target of
// zero the bus holds itself on the handbrake, never the brake: the brake pressed at a
// standstill would engage reverse.
struct Pedals {
    float throttle = 0, brake = 0, handbrake = 0;
};
Pedals pedalsFor(float speed, float target, float brakeDecel);

// The wheel (-1 full left .. 1 full right) that turns the bus, its rear axle at `rear`
// facing `forward`, on the arc through `aim`: pure pursuit for a bus that turns round a
// point level with its rear axle, `wheelbase` metres behind the front wheels, which turn
// at most `maxSteerDegrees`.
float pursuitSteer(engine::Vector3 rear, engine::Vector3 forward, engine::Vector3 aim, float wheelbase, float maxSteerDegrees);

// How far ahead (metres) the wheel aims at `speed` m/s.
float aimDistance(float speed);

}  // namespace pilot

// ---------------------------------------------------------------- the driver

// What one `drive route` came to.
struct AutopilotResult {
    bool ok = true;
    std::string expected, got;  // when not ok: as a failed check shows it
    std::string why;            // why it handed back (for the trace)
};

// The route figures of the level being driven, for `route stats`.
struct RouteFigures {
    float length = 0;          // metres of the route
    float progress = 0;        // metres along it the bus has come
    double drivenSeconds = 0;  // simulated seconds spent in `drive route` (driving or waiting)
    int stopsDone = 0, stops = 0;
};

class Autopilot {
public:
    // `frame` runs one frame of the game; `trace` prints a trace line (when tracing).
    Autopilot(engine::Engine& engine, double framesPerSecond, std::function<void()> frame,
              std::function<void(const std::string&)> trace);

    // Drives on from where the bus stands until the level takes it over, the route is
    // driven, or `limitSeconds` of simulated time have passed (a failure, saying where
    // the bus stood). `kmh` is the cruise speed; the lane's limit holds it down.
    AutopilotResult drive(float kmh, double limitSeconds);

    // The figures of the route driven last (zeros before any).
    RouteFigures figures() const;

    // Seconds the bus stands at a stop the level does not act on before driving past it.
    static constexpr double kStopWait = 3.0;
    // How near (metres) the bus's centre comes to a stop's place before it stands still.
    static constexpr float kStopTolerance = 1.5f;
    // How far ahead of a stop's place the level may take the bus over for it (its zone
    // starts before the place); a hold farther from every stop is an event along the way.
    static constexpr float kHoldReach = 25;

private:
    struct Bus {
        engine::GameObject* object = nullptr;
        engine::VehicleController* controller = nullptr;
        engine::Rigidbody* body = nullptr;
        engine::Collider* collider = nullptr;
    };
    // Why the level has the bus now (empty: the autopilot may drive): the game stands
    // still, the bus is held (kinematic or frozen), its controls are off or the player's
    // on-screen controls are put away.
    std::string levelHasTheBus(const Bus& bus);
    std::optional<Bus> findBus();
    const engine::LevelRoute* findRoute() const;
    // Takes up the route: the first time (or a new level), from where the bus stands on it.
    void takeUp(const engine::LevelRoute& route, const Bus& bus);
    void track(const Bus& bus);
    // The solid colliders near the bus that may stand in its lane (gathered now and then).
    void gatherObstacles(const Bus& bus);
    // Metres from the bus's front to the first solid thing in its lane ahead, and its name.
    std::optional<std::pair<float, std::string>> obstacleAhead(const Bus& bus, float reach) const;
    float laneLimit(const Bus& bus);
    // Whether a stop of the route lies about `d` metres along it (the level's hold is for it).
    bool stopNear(float d) const;
    bool isBusSide(const engine::Collider& c, const engine::GameObject& bus) const;

    engine::Engine& engine_;
    double framesPerSecond_;
    std::function<void()> frame_;
    std::function<void(const std::string&)> trace_;

    // What the driver keeps between calls, for the route it drives.
    engine::Ref<engine::LevelRoute> route_;
    std::uint64_t routeLoads_ = 0;  // the engine's scene loads when it was taken up
    float progress_ = 0;
    std::size_t nextStop_ = 0;
    bool actedAt_ = false;  // the last call handed back because the level took the bus
    double drivenSeconds_ = 0;
    float halfLength_ = 5.5f, halfWidth_ = 1.3f, bottom_ = 0, top_ = 3;

    pilot::BendProfile bends_;                      // of the route driven
    engine::Ref<engine::GameObject> bus_;           // the player's bus, once found
    engine::Ref<engine::RoadNetwork> network_;      // the scene's road network, once found
    engine::Ref<engine::MobileControls> controls_;  // the player's on-screen controls, once found
    long long framesToControls_ = 0;
    std::vector<engine::Ref<engine::Collider>> obstacles_;
    // Every collider of the scene, active or not, as the hierarchy stood at
    // `collidersArrangement_` (found again only when that changes).
    // With each, its world box's centre and half size as last worked out, and what they
    // came from (the transform's world version, a box's own centre and size), so that
    // a collider that stayed as it was is not worked out again.
    struct Known {
        engine::Ref<engine::Collider> collider;
        const engine::BoxCollider* shape = nullptr;  // the collider as a box, when it is one
        bool placed = false;
        std::uint64_t version = 0;
        engine::Vector3 shapeCenter, shapeSize;
        engine::Vector3 center, half;
    };
    std::vector<Known> colliders_;
    std::uint64_t collidersArrangement_ = 0;
    long long framesToGather_ = 0;
    long long framesToLimit_ = 0;
    float limit_ = 0;  // the lane's speed limit, m/s (0: none known)
};

}  // namespace app::headless
