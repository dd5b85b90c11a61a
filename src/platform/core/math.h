/*
 * Provides the vector, quaternion and colour arithmetic for placement. Euler angles in degrees
 * become quaternions through angleAxis, quaternions are combined and applied to vectors with
 * operator*, and eulerAngles turns them back into degrees. Rotating vectors, inverse and
 * eulerAngles assume a quaternion of unit length; products drift from it by rounding, which
 * normalized corrects. Comparisons are exact, component by component, with no tolerance.
 */
#pragma once

#include <algorithm>
#include <cmath>

// Small value types for placement and colour. Angles at the API are degrees; the
// coordinate frame is y up, z forward, x right, and Euler angles apply z, then x,
// then y, so a yaw of 90 turns forward (0,0,1) into right (1,0,0).
namespace engine {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr float kDeg2Rad = static_cast<float>(kPi / 180.0);
inline constexpr float kRad2Deg = static_cast<float>(180.0 / kPi);

struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    friend bool operator==(const Vector3&, const Vector3&) = default;

    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A vector of length 1e-6 or less gives zero, not a unit vector, which avoids dividing by
    // almost nothing.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-6f ? *this / m : zero();
    }
    static float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: right x up gives forward, up x right gives its negative.
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    // t is held to 0..1, so 1.5 gives b instead of overshooting.
    static Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    // Moves from `current` towards `target` by at most `maxDelta`, never past it.
    static Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // The second test covers a negative maxDelta with coinciding points, where d / m would
        // divide by zero. Going from 0 to 10 on one axis with maxDelta 3 gives 3; going from 8
        // gives 10.
        if (m <= maxDelta || m < 1e-9f)
            return target;
        return current + d / m * maxDelta;
    }
};

inline Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static Quaternion identity() { return {}; }
    static Quaternion angleAxis(float degrees, const Vector3& axis) {
        Vector3 n = axis.normalized();
        // A quaternion stores half the angle: 90 degrees about up gives h = 45 degrees and (0,
        // 0.7071, 0, 0.7071).
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // z first, then x, then y.
    static Quaternion euler(const Vector3& degrees) {
        // In a product the right-hand factor acts first, so z stands last.
        return angleAxis(degrees.y, Vector3::up()) * angleAxis(degrees.x, Vector3::right()) *
               angleAxis(degrees.z, Vector3::forward());
    }
    static Quaternion euler(float x, float y, float z) { return euler(Vector3{x, y, z}); }

    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Same result as q * v * inverse, with fewer multiplications. For yaw 90 and forward, t is
    // (1.414, 0, 0); adding t * w = (1, 0, 0) and cross(u, t) = (0, 0, -1) to v gives right.
    Vector3 operator*(const Vector3& v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::cross(u, v) * 2.0f;
        return v + t * w + Vector3::cross(u, t);
    }
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        if (m < 1e-9f)
            return identity();
        return {x / m, y / m, z / m, w / m};
    }
    friend bool operator==(const Quaternion&, const Quaternion&) = default;

    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const {
        // Rotation matrix entries needed for the z-x-y decomposition.
        float r12 = 2 * (y * z - w * x);
        float r02 = 2 * (x * z + w * y);
        float r22 = 1 - 2 * (x * x + y * y);
        float r10 = 2 * (x * y + w * z);
        float r11 = 1 - 2 * (x * x + z * z);
        // Rounding can push the value just past 1, where asin would return NaN.
        float sx = std::clamp(-r12, -1.0f, 1.0f);
        float ax = std::asin(sx);
        float ay, az;
        // Within about a quarter degree of straight up or down, y and z turn about the same axis
        // and can't be told apart. The other branch then puts the whole turn in y: euler(90, 30,
        // 10) reads back as about (90, 20, 0).
        if (std::fabs(sx) < 0.99999f) {
            ay = std::atan2(r02, r22);
            az = std::atan2(r10, r11);
        } else {
            float r00 = 1 - 2 * (y * y + z * z);
            float r20 = 2 * (x * z - w * y);
            ay = std::atan2(-r20, r00);
            az = 0;
        }
        auto wrap = [](float deg) {
            float d = std::fmod(deg, 360.0f);
            if (d < 0)
                d += 360.0f;
            // A tiny negative angle such as -0.0001 becomes 359.9999 above and is snapped to 0, so
            // rounding noise around zero doesn't read as a full turn.
            if (d >= 359.9995f)
                d = 0;
            return d;
        };
        return {wrap(ax * kRad2Deg), wrap(ay * kRad2Deg), wrap(az * kRad2Deg)};
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine
