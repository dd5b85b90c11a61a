/*
 * Builds the 4x4 matrices that carry a point from an object's own space to clip space: model, then
 * view, then projection. They multiply column vectors, so in a product the right-hand matrix acts
 * first, and project() finishes with the division by w. The functions keep no state, and unusable
 * camera values are replaced instead of reported.
 */
#include "app/desktop/view_math.h"

#include <algorithm>
#include <cmath>

namespace app::desktop {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Vector3 Mat4::project(const Vector3& p, float* wOut) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    if (wOut)
        *wOut = w;
    // With w this close to 0 the undivided coordinates come back, so a caller who must tell the
    // two cases apart needs wOut.
    if (std::fabs(w) < 1e-12f)
        return {x, y, z};
    return {x / w, y / w, z / w};
}

Mat4 modelMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Vector3 ax = rotation * Vector3{scale.x, 0, 0};
    Vector3 ay = rotation * Vector3{0, scale.y, 0};
    Vector3 az = rotation * Vector3{0, 0, scale.z};
    Mat4 r;
    for (int i = 0; i < 3; ++i) {
        r.at(i, 0) = ax[i];
        r.at(i, 1) = ay[i];
        r.at(i, 2) = az[i];
        r.at(i, 3) = position[i];
    }
    return r;
}

Mat4 viewMatrix(const Vector3& eye, const Quaternion& rotation) {
    Vector3 right = rotation * Vector3::right();
    Vector3 up = rotation * Vector3::up();
    Vector3 fwd = rotation * Vector3::forward();
    Mat4 v;
    // Forward is negated so that what lies ahead gets a negative z: an unrotated eye at (0, 0,
    // -10) sees the origin at z = -10.
    const Vector3 rows[3] = {right, up, -fwd};
    for (int i = 0; i < 3; ++i) {
        v.at(i, 0) = rows[i].x;
        v.at(i, 1) = rows[i].y;
        v.at(i, 2) = rows[i].z;
        v.at(i, 3) = -Vector3::dot(rows[i], eye);
    }
    return v;
}

Mat4 perspective(float fov, float aspect, float n, float f) {
    fov = std::clamp(std::isfinite(fov) ? fov : 60.0f, 1.0f, 179.0f);
    if (!(aspect > 1e-6f) || !std::isfinite(aspect))
        aspect = 16.0f / 9.0f;
    // The tests are written as !(a > b) so that NaN fails them too; n is settled first because f
    // is judged against it.
    if (!(n > 1e-4f) || !std::isfinite(n))
        n = 0.01f;
    if (!(f > n * 1.001f) || !std::isfinite(f))
        f = n * 1000.0f;
    float t = 1.0f / std::tan(fov * engine::kDeg2Rad * 0.5f);
    Mat4 p;
    p.m.fill(0);
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    p.at(2, 2) = -(f + n) / (f - n);
    p.at(2, 3) = -2 * f * n / (f - n);
    p.at(3, 2) = -1;
    return p;
}

float cullDistance(const std::array<float, 32>& layerDistances, int layer, float farPlane) {
    if (layer < 0 || layer >= static_cast<int>(layerDistances.size()))
        return farPlane;
    float d = layerDistances[static_cast<std::size_t>(layer)];
    return d > 0 && d < farPlane ? d : farPlane;
}

}  // namespace app::desktop
