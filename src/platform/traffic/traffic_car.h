#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/traffic/waypoint_path.h"

namespace engine {

class Rigidbody;

// What kind of road user a traffic vehicle is; a scene tags cars and buses apart.
enum class TrafficKind { Car, Bus };

inline std::span<const std::string_view> enumNames(TrafficKind) {
    static constexpr std::string_view names[] = {"Car", "Bus"};
    return names;
}

// A computer-driven car or bus going round a WaypointPath for ever at `speed`, on the
// Rigidbody of its object. While the body is kinematic the car places it at every
// physics step (pushing a dynamic bus aside, never pushed itself); once something makes
// the body dynamic it drives it by velocity instead, so solid colliders stop it.
//
// The names a scene's scripts look for are the scene's: when the car wakes its object is
// tagged `carTag` or `busTag` by kind, and it gets a child named `sensorName`, tagged
// `sensorTag` (an empty tag leaves the object's own), with a trigger box the size of the
// car's own box, for the road zones that hold and release traffic. A missing Rigidbody
// (kinematic) or BoxCollider is added when the car wakes.
class TrafficCar : public Behaviour {
public:
    Ref<WaypointPath> path;
    TrafficKind kind = TrafficKind::Car;
    std::int32_t currentWaypoint = 0;  // the point it heads for
    float speed = 8;                   // metres per second
    float turnSpeed = 180;             // degrees per second; 0 faces the new way at once
    std::string carTag;
    std::string busTag;
    std::string sensorName = "Sensor";
    std::string sensorTag;

    void awake() override;
    void fixedUpdate() override;
    void onDisable() override;

    static void describe(TypeBuilder<TrafficCar>& t);

private:
    void warnOnce(int code, const std::string& text);
    Rigidbody* liveBody();
    float currentYaw();
    Quaternion facing(float yaw);
    int warned_ = 0;
    Ref<Rigidbody> body_;  // found once; looked up again only when it dies
    // A car on a straight keeps its rotation step after step: the yaw last read off the
    // rotation, and the facing last built from a yaw, are kept with what they came from
    // (compared bit for bit) and built again only when that changes.
    bool yawKnown_ = false;
    Quaternion yawOf_;
    float yaw_ = 0;
    bool facingKnown_ = false;
    float facingYaw_ = 0;
    Quaternion facing_;
};

// Brings the traffic into a level: when its scene starts, it switches on the cars listed
// (kept inactive in the scene), if the saved integer under `savedKey` is `savedValue` (a
// key never written reads 0); with no key it always does. The scene says which key, so a
// level whose stored kind has no traffic leaves the cars off and none of them ever wakes.
class TrafficSpawner : public Behaviour {
public:
    std::vector<Ref<GameObject>> cars;
    std::string savedKey;
    std::int32_t savedValue = 0;

    bool spawned() const { return spawned_; }

    void start() override;

    static void describe(TypeBuilder<TrafficSpawner>& t);

private:
    bool spawned_ = false;
};

}  // namespace engine
