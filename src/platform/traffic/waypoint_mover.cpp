/*
 * Moves an object along a WaypointPath frame by frame. update first rules out a missing or empty
 * path, a finished walk, a bad index and a bad speed, then lets WaypointPath::travel compute the
 * new position while a callback advances currentWaypoint, and finally turns the object with face.
 * warned_ and arrivedAt_ carry over between frames: one holds back repeated warnings, the other
 * tells a finished mover from one sent elsewhere.
 */
#include "platform/traffic/waypoint_mover.h"

#include <cmath>
#include <string>

namespace engine {

namespace {

// Codes kept in warned_, whose initial 0 has to mean kNone.
enum Problem { kNone = 0, kNoPath = 1, kEmptyPath = 2, kBadIndex = 3, kBadSpeed = 4 };

float dotOf(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Turns `from` towards `to` by at most `maxDegrees`, along the shorter way.
Quaternion rotateTowards(const Quaternion& from, Quaternion to, float maxDegrees) {
    // For unit quaternions this is the cosine of half the angle between the rotations. A
    // quaternion and its negation are the same rotation, so flipping the sign when it is negative
    // picks the shorter way.
    float d = dotOf(from, to);
    if (d < 0) {
        to = {-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    // Rounding can lift the dot product just above 1, where acos gives NaN.
    d = std::min(d, 1.0f);
    float theta = std::acos(d);  // half the angle between them
    float angle = 2 * theta * kRad2Deg;
    // A tiny theta must leave here, since its sine is a divisor below.
    if (angle <= maxDegrees || theta < 1e-5f)
        return to;
    // Share of the turn to make now: 6 of 90 degrees gives 1/15, which weights the two rotations
    // for a spherical blend.
    float t = maxDegrees / angle;
    float s = std::sin(theta);
    float a = std::sin((1 - t) * theta) / s;
    float b = std::sin(t * theta) / s;
    return Quaternion{a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z, a * from.w + b * to.w}.normalized();
}

}  // namespace

void WaypointMover::setPath(Ref<WaypointPath> newPath) {
    path = newPath;
    currentWaypoint = 0;
    reachedEnd = false;
    arrivedAt_ = -1;
    warned_ = kNone;
}

void WaypointMover::warnOnce(int code, const std::string& text) {
    // A bad index is logged again once it changes to another bad one; the other problems are
    // logged again only after a different one or a reset of warned_.
    if (warned_ == code && (code != kBadIndex || warnedIndex_ == currentWaypoint))
        return;
    warned_ = code;
    warnedIndex_ = currentWaypoint;
    logWarning("WaypointMover on " + gameObject().path() + ": " + text);
}

void WaypointMover::face(const Vector3& heading, float dt) {
    Vector3 flat{heading.x, 0, heading.z};
    // A purely vertical or zero heading has no yaw, so the object keeps its rotation.
    if (flat.sqrMagnitude() < 1e-8f)
        return;
    Quaternion want = Quaternion::euler(0, std::atan2(flat.x, flat.z) * kRad2Deg, 0);
    Transform& t = transform();
    if (turnSpeed <= 0 || !std::isfinite(turnSpeed))
        t.setRotation(want);
    else
        t.setRotation(rotateTowards(t.rotation(), want, turnSpeed * dt));
}

void WaypointMover::update() {
    WaypointPath* p = path.get();
    if (!p)
        return warnOnce(kNoPath, "it has no path to walk");
    const int n = p->count();
    if (n == 0)
        return warnOnce(kEmptyPath, "its path " + p->gameObject().path() + " has no points");
    if (reachedEnd) {
        if (currentWaypoint == arrivedAt_)
            return;
        reachedEnd = false;  // sent somewhere else after it stopped
    }
    if (currentWaypoint < 0 || currentWaypoint >= n)
        return warnOnce(kBadIndex, "current waypoint " + std::to_string(currentWaypoint) + " is outside its path of " +
                                       std::to_string(n) + " points; it stays where it is");
    if (!std::isfinite(speed) || speed < 0)
        return warnOnce(kBadSpeed, "speed must be a number of at least 0");
    warned_ = kNone;

    const float dt = static_cast<float>(time().deltaTime);
    // The zero heading passed in comes back unchanged when nothing moved, and face then ignores
    // it. The callback's index is currentWaypoint itself, so passing a point updates the member.
    const WaypointPath::Travel step =
        p->travel(transform().position(), Vector3{}, speed * dt, currentWaypoint, false, [this, n](std::int32_t& i) {
            if (i + 1 < n) {
                ++i;
                return true;
            }
            if (loop) {
                i = 0;
                return true;
            }
            return false;
        });
    if (step.stopped) {
        reachedEnd = true;
        arrivedAt_ = currentWaypoint;
    }
    transform().setPosition(step.position);
    face(step.heading, dt);
    // Raised last, after the state and transform are written, so that a listener can call setPath
    // or setCurrentWaypoint without this update overwriting it.
    if (step.stopped)
        onReachedEnd.invoke();
}

void WaypointMover::describe(TypeBuilder<WaypointMover>& t) {
    t.field("path", &WaypointMover::path)
        .field("currentWaypoint", &WaypointMover::currentWaypoint)
        .field("speed", &WaypointMover::speed)
        .field("turnSpeed", &WaypointMover::turnSpeed)
        .field("loop", &WaypointMover::loop)
        .field("reachedEnd", &WaypointMover::reachedEnd)
        .field("onReachedEnd", &WaypointMover::onReachedEnd)
        .method("setPath", &WaypointMover::setPath)
        .method("setCurrentWaypoint", &WaypointMover::setCurrentWaypoint)
        .method("setSpeed", &WaypointMover::setSpeed)
        .method("setLoop", &WaypointMover::setLoop);
}

}  // namespace engine
