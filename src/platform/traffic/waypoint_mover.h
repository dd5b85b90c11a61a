#pragma once

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/traffic/waypoint_path.h"

namespace engine {

// Walks its object along a WaypointPath in scaled time: straight towards the current
// waypoint, then on to the next, turning about the vertical to face the way it goes (so
// walkers stay upright). Moving only while enabled. At the last point it stops and sets
// reachedEnd, or with `loop` goes round again.
//
// `currentWaypoint` is the point it heads for and may be set at any time: setting it
// ahead fast-forwards the mover past the points in between. An index outside the path
// logs one warning and the mover waits until it is given a good one.
class WaypointMover : public Behaviour {
public:
    Ref<WaypointPath> path;
    std::int32_t currentWaypoint = 0;
    float speed = 5;        // metres per second
    float turnSpeed = 360;  // degrees per second; 0 faces the new way at once
    bool loop = false;
    bool reachedEnd = false;
    EventList onReachedEnd;  // once, when the last point is reached

    // A new path, walked from its first point.
    void setPath(Ref<WaypointPath> newPath);
    void setCurrentWaypoint(int index) { currentWaypoint = index; }
    void setSpeed(float metresPerSecond) { speed = metresPerSecond; }
    void setLoop(bool v) { loop = v; }

    void update() override;

    static void describe(TypeBuilder<WaypointMover>& t);

private:
    void warnOnce(int code, const std::string& text);
    void face(const Vector3& heading, float dt);

    // Where the mover stopped; setting currentWaypoint elsewhere sets it going again.
    std::int32_t arrivedAt_ = -1;
    // The last problem warned about, so a stuck mover logs once rather than every frame.
    int warned_ = 0;
    std::int32_t warnedIndex_ = 0;
};

}  // namespace engine
