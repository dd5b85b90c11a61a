#pragma once

// The level's face: the only way the road's scripts (src/world) reach the level, and the
// parts of the road the level uses in turn.
//   Level            what the road asks of the level controller of the running scene
//   level::current   that controller, or null in a scene without one; level::require
//                    throws MissingReference instead
//   PaidStops        the toll and fuel-stop record the level owns
//   BusFittings, CutsceneParts, Clock
//                    the road's parts the level uses; each registers in its PartSlot
//   ParkingOff       a road part the level switches off in parking levels
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class AudioSource;
class WaypointPath;
struct Color;
}  // namespace engine

namespace busline {

// The level's sounds the road starts and stops.
enum class LevelSound {
    Spikes,          // a tyre on a spike strip
    TrafficInWorld,  // traffic in the long-range volume
    TrafficCar,      // a car of the traffic passing close
    TrafficBus,      // a bus of the traffic passing close
    LeftIndicator,   // the ticking of the left indicator
    RightIndicator,  // the ticking of the right indicator
};

// What the road asks of the level controller (GameManager implements it). The buses and
// the scene objects it answers are picked as the level picks them (saved indices checked,
// an unset element throws MissingReference).
class Level {
public:
    // ---- the buses
    virtual engine::GameObject& drivingBus() const = 0;  // the saved bus of the driving levels
    virtual engine::GameObject& parkingBus() const = 0;  // the saved bus of the parking levels
    // Holds the driving bus still (kinematic body) or lets it go again.
    virtual void holdBus(bool held) = 0;

    // ---- the markers on the route and the knocks
    virtual void showDrivingControls(bool shown) = 0;  // the driving canvas
    virtual void arriveAtPickUp() = 0;
    virtual void arriveAtPickUpWithDrop() = 0;  // the third level's stop lets its riders off first
    virtual void arriveAtDestination() = 0;
    virtual void completeDrivingLevel() = 0;
    virtual void completeParkingLevel() = 0;
    virtual void parkingKnock() = 0;        // costs a life, unless in the grace period
    virtual void passengersComplain() = 0;  // one complaint at a time
    virtual void showTunnelMessage() = 0;
    // The check-post cut-scene of the level that has one, and the road beyond the post.
    virtual void showCheckPostScene(bool shown) = 0;
    virtual void openRoadBeyondCheckPost() = 0;
    virtual const std::vector<engine::Ref<engine::GameObject>>& pickUpEffects() const = 0;
    virtual void showSnowInCamera() = 0;

    // ---- passengers walking into the bus
    virtual void passengerAtCarDoor() = 0;
    virtual void passengerAtBusDoor() = 0;
    virtual void passengerSeated() = 0;

    // ---- the clock, the openings, the scenery
    virtual bool paused() const = 0;
    virtual void offerExtraMinute() = 0;  // the time is up
    virtual void startBeachLevel() = 0;   // the beach opening is over or switched off
    // Scenery glides while this is set; the first mover to arrive clears it.
    virtual bool sceneryMoving() const = 0;
    virtual void stopScenery() = 0;

    // ---- sounds
    virtual void playSound(LevelSound sound) = 0;  // an unset sound is skipped
    virtual void stopSound(LevelSound sound) = 0;

protected:
    ~Level() = default;
};

namespace level {

// The level controller of the running engine; null when the scene has none.
Level* current();
// The same, for a step that cannot go on without it: throws MissingReference.
Level& require();

// The bus in play (the level's CurrentBus); unset before the level has started.
engine::Ref<engine::GameObject> busInPlay();
// Seconds the parking reward credits as time left (the level's RemainingTime).
void setRemainingTime(std::int32_t seconds);
// Coins added (or, negative, taken) in the level; the coin labels follow. Answers the balance.
std::int32_t addCash(std::int64_t amount);

}  // namespace level

// What the road's paid stops leave for the level, owned by the level. Every engine starts
// with it cleared (the scenes see the fields under GameManager.Payed, carRigidBody.G90,
// carRigidBody.CashToPay and BusCollisionController.fuelchk) and every level start clears
// the toll.
struct PaidStops {
    bool tollPaid = false;       // the level's toll is paid: later posts let the bus pass
    bool fuelQuoted = false;     // a pump has quoted a refill price
    std::int32_t fuelPrice = 0;  // that price
    bool refillPaid = false;     // a paid refill is filling the tank
};
PaidStops& paidStops();

// The level flow's way to start and stop the level clock; a scene without a clock logs one
// warning and the flow goes on.
void setLevelTimerRunning(bool running);

// ---- the road's parts the level uses

// The bus in play as the stops use it: its door, its stop cameras, the paths its passengers
// walk and its mirror views (the world's CarCollisionController).
class BusFittings {
public:
    virtual const engine::Ref<engine::Animator>& door() const = 0;
    virtual const engine::Ref<engine::GameObject>& pickUpCameras() const = 0;
    virtual const engine::Ref<engine::GameObject>& dropOffCameras() const = 0;
    virtual const engine::Ref<engine::WaypointPath>& boardingPath() const = 0;
    virtual const engine::Ref<engine::WaypointPath>& leavingPath() const = 0;
    virtual const engine::Ref<engine::GameObject>& mirrors() const = 0;

protected:
    ~BusFittings() = default;
};

// The passengers of the level's stops and the beach opening (the world's
// LevelCutsceneManager).
class CutsceneParts {
public:
    virtual const std::vector<engine::Ref<engine::GameObject>>& waitingPassengers() const = 0;
    virtual const std::vector<engine::Ref<engine::GameObject>>& leavingPassengers() const = 0;
    virtual const engine::Ref<engine::GameObject>& dropPoint() const = 0;  // shown once they are on board
    virtual const engine::Ref<engine::GameObject>& opening() const = 0;    // carries its timeline
    virtual void setOpeningOn(bool on) = 0;

protected:
    ~CutsceneParts() = default;
};

// The level clock of driving levels (the world's TimeManager).
class Clock {
public:
    virtual void setRunning(bool running) = 0;
    // Runs again from `seconds`, its label in `labelColour`.
    virtual void giveExtraTime(float seconds, const engine::Color& labelColour) = 0;

protected:
    ~Clock() = default;
};

// A part of the road the level switches off in parking levels, found on the object the
// level looks at (the driving camera's draw distances).
class ParkingOff {
public:
    virtual void switchOffForParking() = 0;

protected:
    ~ParkingOff() = default;
};

// Where one of the road's parts registers itself for the level (on start or wake, withdrawn
// when destroyed). It holds a reference to the component, so a part that is destroyed, or
// one from an earlier engine, reads as none.
template <class Part>
class PartSlot {
public:
    // `playedBy` names the script that plays the part, for the fault when there is none.
    explicit PartSlot(const char* playedBy) : playedBy_(playedBy) {}

    template <class T>
    requires std::is_base_of_v<Part, T> && std::is_base_of_v<engine::Component, T>
    void set(T& part) { part_ = engine::Ref<engine::Component>(static_cast<engine::Component*>(&part)); }
    // Withdraws `part` if it is the one registered.
    template <class T>
    requires std::is_base_of_v<engine::Component, T>
    void clear(T& part) {
        if (part_.get() == static_cast<engine::Component*>(&part))
            part_.reset();
    }
    Part* get() const { return dynamic_cast<Part*>(part_.get()); }
    // For a step that cannot go on without the part: throws MissingReference.
    Part& require() const {
        if (Part* p = get())
            return *p;
        throw engine::MissingReference(std::string("missing reference to ") + playedBy_);
    }

private:
    engine::Ref<engine::Component> part_;
    const char* playedBy_;
};

namespace level {
inline PartSlot<BusFittings> busFittings{"CarCollisionController"};
inline PartSlot<CutsceneParts> cutsceneParts{"LevelCutsceneManager"};
inline PartSlot<Clock> levelClock{"TimeManager"};
}  // namespace level

}  // namespace busline
