#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/collider.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/roads/road_network.h"
#include "platform/traffic/waypoint_path.h"

namespace engine {

class Rigidbody;
class TrafficControl;

// What kind of road user a traffic vehicle is; a scene tags cars and buses apart.
enum class TrafficKind { Car, Bus };

inline std::span<const std::string_view> enumNames(TrafficKind) {
    static constexpr std::string_view names[] = {"Car", "Bus"};
    return names;
}

// Why a car on a road network stands or slows; `None` while the way ahead is free.
enum class TrafficWait { None, CarAhead, GiveWay, Obstacle, Blocked, DeadEnd };

inline std::span<const std::string_view> enumNames(TrafficWait) {
    static constexpr std::string_view names[] = {"None", "CarAhead", "GiveWay", "Obstacle", "Blocked", "DeadEnd"};
    return names;
}

// A computer-driven car or bus. Given a road network it drives the network's lanes: it
// keeps to its lane at up to `speed` (and the lane's limit), picks one of the lanes
// that go on at each lane's end (from a random sequence seeded by where it started, so
// runs repeat), waits its turn at junctions (see TrafficControl), keeps `gap` metres
// (and more with speed) behind the car ahead on the lanes it will take, stops `gap` short
// of anything tagged `avoidTag` (the player's bus) that stands in its way, going on when
// the way is clear. It never moves into another car of the network. While its body is
// kinematic and it stands farther than `kFarOff` metres from every `avoidTag` thing (there
// being one at all), its own solid box and its sensor's trigger are switched off, so the
// physics has nothing of it to test: nothing that far can touch the bus or a zone the
// player sees (a zone that held the car hears no exit: the physics drops a pair whose side
// goes off, and the zone hears the car enter anew once it is back). They come on again within
// `kFarOn` metres, or once the body turns dynamic; it drives by the same rules either
// way, since keeping to its lane, its gaps and its turn at junctions are not physics.
// Meanwhile it drives only every `kFarEvery`th step, the steps between taken at once (the
// far cars each on a step of their own in turn, by the order they joined). At a dead end it
// turns into a lane that starts there the other way, when one does. While its body is
// dynamic it is driven by velocity and follows where the physics lets it go. `lane` -1 takes
// the lane nearest to where the car stands; otherwise it starts `along` metres into
// `lane`.
//
// Without a network it goes round a WaypointPath for ever at `speed`, on the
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
    static constexpr float kFarOff = 300;
    static constexpr float kFarOn = 250;
    // A far car drives one physics step in this many, that many steps' worth at a time.
    static constexpr int kFarEvery = 4;

    Ref<WaypointPath> path;
    TrafficKind kind = TrafficKind::Car;
    std::int32_t currentWaypoint = 0;  // the point it heads for
    float speed = 8;                   // metres per second
    float turnSpeed = 180;             // degrees per second; 0 faces the new way at once
    std::string carTag;
    std::string busTag;
    std::string sensorName = "Sensor";
    std::string sensorTag;

    Ref<RoadNetwork> network;
    std::int32_t lane = -1;
    float along = 0;            // metres into `lane`
    float acceleration = 2.5f;  // metres per second per second
    float braking = 5;          // metres per second per second, as it slows for what is ahead
    float gap = 2.5f;           // metres kept to the car ahead when standing; one more per 2 m/s
    std::string avoidTag = "Player";
    float rideHeight = -1;  // of the object above its lane; -1 keeps the height it was placed at

    // On a network: why it waits, its speed now, the lanes it means to take (the one it is
    // on first), its box where it stands.
    TrafficWait waiting() const { return wait_; }
    float currentSpeed() const { return speedNow_; }
    std::span<const std::int32_t> plannedLanes() const { return route_; }
    float halfLength() const { return halfLength_; }
    float halfWidth() const { return halfWidth_; }
    const OrientedBox& box() const { return box_; }
    bool onNetwork() const { return placed_; }
    // Whether its colliders are off for being far from everything tagged `avoidTag`.
    bool farOff() const { return !switchedOff_.empty(); }

    void awake() override;
    void fixedUpdate() override;
    void onDisable() override;

    static void describe(TypeBuilder<TrafficCar>& t);

private:
    void warnOnce(int code, const std::string& text);
    void driveNetwork(Rigidbody& body, RoadNetwork& net);
    bool place(RoadNetwork& net);
    void plan(RoadNetwork& net);
    float freeAhead(RoadNetwork& net, TrafficControl& control, float look);
    void advance(RoadNetwork& net, TrafficControl& control, float step);
    bool turnBack(RoadNetwork& net, TrafficControl& control);
    OrientedBox boxAt(Vector3 position, Vector3 heading) const;
    void setPose(Vector3 position, Vector3 heading);
    bool blockedAt(TrafficControl& control, Vector3 position, Vector3 heading) const;
    void keepColliders(bool kinematic);
    void collidersOn();
    Polyline::Place placeAhead(RoadNetwork& net, float distance) const;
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

    // Driving a network.
    friend class TrafficControl;
    bool placed_ = false;
    Ref<TrafficControl> control_;
    std::vector<std::int32_t> route_;                     // route_[0] is the lane it is on
    std::vector<std::int32_t> held_;                      // junction lanes granted to it
    std::vector<std::pair<std::int32_t, float>> passed_;  // held lanes left behind: odometer at their end
    std::int32_t bound_ = -1;                             // the road lane its grant keeps room on
    float odometer_ = 0;
    float speedNow_ = 0;
    float halfLength_ = 2;
    float halfWidth_ = 1;
    float halfHeight_ = 0.75f;
    float heightAbove_ = 0;
    Vector3 boxCentre_;  // the collider's centre in the car's own space
    Vector3 position_;   // where the lane puts it, and the way it faces
    Vector3 heading_ = Vector3::forward();
    TrafficWait wait_ = TrafficWait::None;
    Random random_;
    std::uint64_t cell_ = 0;  // where TrafficControl files it
    bool filed_ = false;
    std::span<const OrientedBox> obstacles_;  // this step's
    std::uint64_t round_ = 0;                 // the last physics step it drove in (TrafficControl's count)
    OrientedBox box_;
    bool boxKnown_ = false;
    bool stoodPut_ = false;                   // stood still last step, its body where it was put
    bool moved_ = false;                      // its body has been placed since it was placed on the network
    float planned_ = 0;                       // where its planned way ends, metres from the start of its lane
    std::vector<std::int32_t> ways_;          // scratch of plan()
    std::vector<Ref<Collider>> switchedOff_;  // its own colliders it switched off while far
    int phase_ = 0;                           // of the steps a far car drives in
    int idle_ = 0;                            // steps it has let pass since it last drove
    int lead_ = 0;                            // steps fewer than usual it waits before its first far drive
};

// Brings the traffic into a level: when its scene starts, it switches on the cars listed
// (kept inactive in the scene), if the saved integer under `savedKey` is `savedValue` (a
// key never written reads 0); with no key it always does. The scene says which key, so a
// level whose stored kind has no traffic leaves the cars off and none of them ever wakes.
//
// Given a road network, it first places the listed cars that drive it evenly over the
// network's road lanes (all of them end to end, so every road gets its share).
class TrafficSpawner : public Behaviour {
public:
    std::vector<Ref<GameObject>> cars;
    Ref<RoadNetwork> network;
    std::string savedKey;
    std::int32_t savedValue = 0;

    bool spawned() const { return spawned_; }

    void start() override;

    static void describe(TypeBuilder<TrafficSpawner>& t);

private:
    bool spawned_ = false;
};

}  // namespace engine
