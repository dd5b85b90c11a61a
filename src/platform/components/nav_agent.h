#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

// Walks its object to a destination (pedestrians to a bus stop). There is no navigation
// mesh: the path is the straight line, walked at `speed` in scaled time, with the object
// turned (yaw only) to face the way it goes.
class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;  // metres per second
    float stoppingDistance = 0;
    bool isStopped = false;  // holds the agent where it is, keeping its path

    // False (and one warning) for a point that isn't finite.
    bool setDestination(const Vector3& target);
    // Where it is headed; its own position when it has no path.
    Vector3 destination() const;
    void resetPath();
    // Puts the agent somewhere else at once, dropping its path.
    void warp(const Vector3& position);

    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }  // paths are straight lines, ready at once
    // Straight-line distance left to the destination; 0 with no path.
    float remainingDistance() const;
    // World velocity of the last frame's walk.
    Vector3 velocity() const { return velocity_; }

    void onDisable() override { velocity_ = Vector3::zero(); }
    void update() override;

    static void describe(TypeBuilder<NavMeshAgent>& t);

private:
    Vector3 destination_;
    bool hasPath_ = false;
    Vector3 velocity_;
};

}  // namespace engine
