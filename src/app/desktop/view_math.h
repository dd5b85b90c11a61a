#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/ui/screen_space.h"

// Matrices and screen mappings of the window, kept free of OpenGL so they can be tested.
namespace app::desktop {

// Column-major 4x4, as OpenGL takes it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    Mat4 operator*(const Mat4& b) const;
    // The point after the transform, divided by w.
    engine::Vector3 project(const engine::Vector3& p, float* w = nullptr) const;
};

// Translation, rotation, scale in that order (scale applied first).
Mat4 modelMatrix(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& scale);
// The game looks along +z with y up and x right; clip space looks along -z, so the view
// matrix also flips z.
Mat4 viewMatrix(const engine::Vector3& eye, const engine::Quaternion& rotation);
Mat4 perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);

// The distance beyond which an object of `layer` is not drawn: the layer's cull distance
// when set (> 0) and nearer than the far plane, else the far plane.
float cullDistance(const std::array<float, 32>& layerDistances, int layer, float farPlane);

// Where a canvas sits in the window (platform/ui/screen_space.h).
using engine::CanvasMapping;

}  // namespace app::desktop
