/*
 * Measures lines of points on the ground. The constructor stores each point's distance from the
 * start, and the queries search or interpolate that table: at() turns a distance into a place, and
 * both project() forms pick a range of segments for projectRange() to scan. turn() compares the
 * headings that at() gives at two distances.
 */
#include "platform/roads/polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

Vector3 ground(Vector3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

// Height adds nothing to the lengths: a step of x 3, y 10, z 4 adds 5. The table has one entry for
// each point and does not fall along a line of finite points, as the binary searches need.
Polyline::Polyline(std::vector<Vector3> points) : points_(std::move(points)) {
    along_.reserve(points_.size());
    float total = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (i > 0)
            total += ground(points_[i] - points_[i - 1]).magnitude();
        along_.push_back(total);
    }
}

Polyline::Place Polyline::at(float distance) const {
    if (points_.empty())
        return {Vector3::zero(), Vector3::forward(), 0};
    if (points_.size() == 1)
        return {points_[0], Vector3::forward(), 0};
    // With points at 0, 10 and 30 m, distance 15 finds the end at 30, so seg is 1 and t is 5 / 20
    // = 0.25.
    distance = std::clamp(distance, 0.0f, length());
    // The segment whose end is the first at or past the distance.
    auto it = std::lower_bound(along_.begin() + 1, along_.end(), distance);
    std::size_t seg = static_cast<std::size_t>(std::min<std::ptrdiff_t>(it - along_.begin(), along_.size() - 1)) - 1;
    // Skip segments of no length so that the direction is always defined.
    while (seg + 2 < points_.size() && along_[seg + 1] - along_[seg] < 1e-6f) ++seg;
    const Vector3& a = points_[seg];
    const Vector3& b = points_[seg + 1];
    float span = along_[seg + 1] - along_[seg];
    float t = span > 1e-6f ? (distance - along_[seg]) / span : 0.0f;
    Vector3 dir = ground(b - a).normalized();
    // Reached when no segment with ground length is left to skip to.
    if (dir == Vector3::zero())
        dir = Vector3::forward();
    return {a + (b - a) * t, dir, seg};
}

Polyline::Projection Polyline::project(Vector3 p) const {
    if (points_.size() < 2)
        return {0, 0, points_.empty() ? Vector3::zero() : points_[0],
                points_.empty() ? 0.0f : ground(p - points_[0]).magnitude()};
    return projectRange(p, 0, points_.size() - 2);
}

Polyline::Projection Polyline::project(Vector3 p, float near, float window) const {
    if (points_.size() < 2)
        return project(p);
    // With points every 20 m from 0 to 80, near 50 and window 10 scan segments 1 to 3, one further
    // on each side than the window strictly touches.
    auto lo = std::lower_bound(along_.begin(), along_.end(), near - window);
    auto hi = std::upper_bound(along_.begin(), along_.end(), near + window);
    std::size_t first = lo == along_.begin() ? 0 : static_cast<std::size_t>(lo - along_.begin()) - 1;
    // Segment i runs from point i to point i + 1: the last one wanted ends at the first
    // point past the window.
    std::size_t past = std::max<std::size_t>(static_cast<std::size_t>(hi - along_.begin()), 1);
    std::size_t last = std::min(past - 1, points_.size() - 2);
    // A window wholly past the end still scans the last segment, and one before the start scans
    // the first.
    return projectRange(p, std::min(first, last), last);
}

Polyline::Projection Polyline::projectRange(Vector3 p, std::size_t first, std::size_t last) const {
    Projection best;
    float bestSq = std::numeric_limits<float>::infinity();
    for (std::size_t i = first; i <= last; ++i) {
        Vector3 a = points_[i];
        Vector3 ab = ground(points_[i + 1] - a);
        float len2 = ab.sqrMagnitude();
        // t is clamped to the segment, so a point beyond either end projects onto that end.
        float t = len2 > 1e-12f ? std::clamp(Vector3::dot(ground(p - a), ab) / len2, 0.0f, 1.0f) : 0.0f;
        Vector3 q = a + (points_[i + 1] - a) * t;
        Vector3 d = ground(p - q);
        float sq = d.sqrMagnitude();
        // Strictly less, so of equally near segments the first one wins.
        if (sq < bestSq) {
            bestSq = sq;
            best.distance = along_[i] + (along_[i + 1] - along_[i]) * t;
            best.position = q;
            // Right of travel is (dir.z, -dir.x) rotated: for dir (0,0,1) right is (1,0,0).
            Vector3 dir = len2 > 1e-12f ? ab / std::sqrt(len2) : Vector3::forward();
            // A point straight ahead of the line's end has offset 0 but a gap above 0.
            best.offset = d.x * dir.z - d.z * dir.x;
        }
    }
    best.gap = std::sqrt(bestSq);
    return best;
}

float Polyline::turn(float from, float to) const {
    // From heading 170 to -170 the difference is -340, which wraps to 20, a right turn. Only the
    // net change counts: a full circle gives 0.
    float delta = headingOf(at(to).direction) - headingOf(at(from).direction);
    while (delta > 180) delta -= 360;
    while (delta < -180) delta += 360;
    return delta;
}

float headingOf(Vector3 direction) {
    return std::atan2(direction.x, direction.z) * kRad2Deg;
}

}  // namespace engine
