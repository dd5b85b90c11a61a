#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// A line through points on the ground, measured along its length: lanes of the road
// network and the routes of levels. Distances are metres from the first point; every
// query clamps the distance to the line. Heights are carried along but lengths,
// headings and projections are taken on the ground (x and z).
class Polyline {
public:
    Polyline() = default;
    explicit Polyline(std::vector<Vector3> points);

    std::span<const Vector3> points() const { return points_; }
    bool empty() const { return points_.size() < 2; }
    float length() const { return along_.empty() ? 0.0f : along_.back(); }
    // Distance of point i from the start.
    float distanceOf(std::size_t i) const { return i < along_.size() ? along_[i] : length(); }

    struct Place {
        Vector3 position;
        Vector3 direction;  // unit, on the ground; forward for an empty line
        std::size_t segment = 0;
    };
    Place at(float distance) const;

    struct Projection {
        float distance = 0;  // along the line
        float offset = 0;    // metres to the right of the line (negative: left)
        Vector3 position;    // the nearest point of the line
        float gap = 0;       // ground distance from the asked point to `position`
    };
    // The nearest point of the line; with a `near` distance, only segments within
    // `window` metres of it are looked at (a follower that knows roughly where it is).
    Projection project(Vector3 p) const;
    Projection project(Vector3 p, float near, float window) const;

    // The change of heading, in degrees (positive to the right), from `from` to `to`.
    float turn(float from, float to) const;

private:
    Projection projectRange(Vector3 p, std::size_t first, std::size_t last) const;
    std::vector<Vector3> points_;
    std::vector<float> along_;
};

// Heading in degrees of a ground direction (0 = +z, 90 = +x).
float headingOf(Vector3 direction);

// The distance between two points on the ground (heights left out).
inline float groundDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace engine
