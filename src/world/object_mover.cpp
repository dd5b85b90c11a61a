/*
 * Moves its object towards endPoint a little each frame and turns it to face its path, as long as
 * the running level reports its scenery as moving. On arrival it stops the level's scenery and
 * disables itself. Of the two helpers, one makes a rotation from a direction and the other blends
 * towards it.
 */
#include "world/object_mover.h"

#include <algorithm>
#include <cmath>

#include "level/level.h"

namespace busline {

namespace {

engine::Quaternion lookAlong(const engine::Vector3& dir) {
    const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    const float yaw = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
    // The pitch is negated so that a rising path tilts the front up: direction (0, 3, 3) gives yaw
    // 0 and pitch -45.
    const float pitch = -std::atan2(dir.y, flat) * engine::kRad2Deg;
    return engine::Quaternion::euler(pitch, yaw, 0);
}

// Spherical interpolation along the shorter arc; t is clamped to 0..1.
engine::Quaternion slerp(engine::Quaternion a, engine::Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negation are the same rotation, so flipping one of them selects the
    // shorter way.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa = 1 - t;
    float wb = t;
    // For nearly equal rotations sin(theta) approaches zero, so the plain linear weights stay in
    // use instead of dividing by it.
    if (cosTheta < 0.9995f) {
        const float theta = std::acos(cosTheta);
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return engine::Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}.normalized();
}

}  // namespace

void ObjectMover::describe(engine::TypeBuilder<ObjectMover>& t) {
    t.field("endPoint", &ObjectMover::endPoint)
        .field("speed", &ObjectMover::speed)
        .field("startPoint", &ObjectMover::startPoint)
        .field("journeyLength", &ObjectMover::journeyLength)
        .field("startTime", &ObjectMover::startTime)
        .field("maxSpeed", &ObjectMover::maxSpeed)
        .field("acceleration", &ObjectMover::acceleration)
        .field("deceleration", &ObjectMover::deceleration)
        .field("velocity", &ObjectMover::velocity)
        .field("reachedDestination", &ObjectMover::reachedDestination)
        .field("rotationSpeed", &ObjectMover::rotationSpeed);
}

void ObjectMover::update() {
    Level* running = level::current();
    if (!running || !running->sceneryMoving() || reachedDestination)
        return;
    engine::Transform* end = endPoint.get();
    if (!end) {
        if (!warned_)
            engine::logWarning("ObjectMover: " + gameObject().path() + " has no endPoint to move to");
        warned_ = true;
        return;
    }
    engine::Transform& self = transform();
    const engine::Vector3 from = self.position();
    const engine::Vector3 to = end->position();
    const float d = engine::Vector3::distance(from, to);
    // The speed shrinks with the distance, so without this threshold the last stretch would drag
    // on ever more slowly.
    if (d < kArrivalDistance) {
        reachedDestination = true;
        running->stopScenery();
        setEnabled(false);
        return;
    }
    const float dt = static_cast<float>(engine::time().deltaTime);
    // With maxSpeed 5, a mover 4 units away goes at 0.4 * 5 = 2 units per second.
    const float step = std::min(std::min(d / kSlowingDistance, 1.0f) * maxSpeed, maxSpeed) * dt;
    self.setPosition(engine::Vector3::moveTowards(from, to, step));
    self.setRotation(slerp(self.rotation(), lookAlong(to - from), rotationSpeed * dt));
}

}  // namespace busline
