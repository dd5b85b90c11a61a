/*
 * Moves an object towards a stored target. setDestination() only records the point; the walking
 * happens in update(), which starts from the transform's current position each frame, so a move
 * made from elsewhere is simply walked on from. Arriving does not drop the path: hasPath_ stays
 * set until resetPath() or warp().
 */
#include "platform/components/nav_agent.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace engine {

bool NavMeshAgent::setDestination(const Vector3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        Engine::current().log().warning(
            fmt::format("NavMeshAgent on {}: destination is not a finite point", gameObject().path()));
        return false;
    }
    destination_ = target;
    hasPath_ = true;
    return true;
}

Vector3 NavMeshAgent::destination() const {
    return hasPath_ ? destination_ : transform().position();
}

void NavMeshAgent::resetPath() {
    hasPath_ = false;
    velocity_ = Vector3::zero();
}

void NavMeshAgent::warp(const Vector3& position) {
    transform().setPosition(position);
    resetPath();
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_)
        return 0;
    return Vector3::distance(transform().position(), destination_);
}

void NavMeshAgent::update() {
    // Cleared up front so that each early return below leaves the agent reading as still.
    velocity_ = Vector3::zero();
    if (!hasPath_ || isStopped)
        return;
    const double dt = Engine::current().time().deltaTime;
    if (dt <= 0)
        return;
    Transform& t = transform();
    Vector3 here = t.position();
    Vector3 to = destination_ - here;
    float distance = to.magnitude();
    float left = distance - std::max(stoppingDistance, 0.0f);
    // Also keeps the division by distance below away from zero, since distance is at least as
    // large as left.
    if (left <= 1e-5f)
        return;
    float pace = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
    // Stops exactly at the stopping distance: at speed 3.5, dt 0.1 and 0.2 left, the step is 0.2,
    // not 0.35, and velocity_ gets a length of 2.
    float step = std::min(left, pace * static_cast<float>(dt));
    if (step <= 0)
        return;
    Vector3 dir = to / distance;
    t.setPosition(here + dir * step);
    velocity_ = dir * (step / static_cast<float>(dt));
    // A purely vertical move has no heading, so the rotation is left alone. With x as the first
    // argument, yaw 0 faces +z.
    if (std::fabs(dir.x) > 1e-6f || std::fabs(dir.z) > 1e-6f)
        t.setRotation(Quaternion::euler(0, std::atan2(dir.x, dir.z) * kRad2Deg, 0));
}

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed).field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.field("isStopped", &NavMeshAgent::isStopped);
    t.method("resetPath", &NavMeshAgent::resetPath);
}

}  // namespace engine
