#include "app/desktop/meshes.h"

#include <cmath>

namespace app::desktop {

namespace {

using engine::RenderShape;
using engine::Vector3;

constexpr int kSegments = 24;
constexpr float kTau = static_cast<float>(2 * engine::kPi);

void quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vector3& p : {a, b, c, d}) m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh box() {
    Mesh m;
    const float h = 0.5f;
    quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

// A round body along y from y0 to y1 with caps of the given heights (0: flat caps).
Mesh lathe(float capHeight) {
    Mesh m;
    const float r = 0.5f;
    // Profile from bottom to top: (radius, y, normal radial, normal y).
    struct P {
        float radius, y, nr, ny;
    };
    std::vector<P> profile;
    const int capRings = capHeight > 0 ? 6 : 0;
    const float body0 = -0.5f + capHeight, body1 = 0.5f - capHeight;
    if (capRings == 0) {
        profile.push_back({0, -0.5f, 0, -1});
        profile.push_back({r, -0.5f, 0, -1});
        profile.push_back({r, -0.5f, 1, 0});
        profile.push_back({r, 0.5f, 1, 0});
        profile.push_back({r, 0.5f, 0, 1});
        profile.push_back({0, 0.5f, 0, 1});
    } else {
        for (int i = 0; i <= capRings; ++i) {
            float a =
                -static_cast<float>(engine::kPi) / 2 + static_cast<float>(i) / capRings * static_cast<float>(engine::kPi) / 2;
            profile.push_back({r * std::cos(a), body0 + capHeight * std::sin(a), std::cos(a), std::sin(a)});
        }
        for (int i = 0; i <= capRings; ++i) {
            float a = static_cast<float>(i) / capRings * static_cast<float>(engine::kPi) / 2;
            profile.push_back({r * std::cos(a), body1 + capHeight * std::sin(a), std::cos(a), std::sin(a)});
        }
    }
    const auto rings = static_cast<std::uint32_t>(profile.size());
    for (const P& p : profile)
        for (int s = 0; s <= kSegments; ++s) {
            float a = static_cast<float>(s) / kSegments * kTau;
            float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back({p.radius * c, p.y, p.radius * sn, p.nr * c, p.ny, p.nr * sn});
        }
    const std::uint32_t row = kSegments + 1;
    for (std::uint32_t i = 0; i + 1 < rings; ++i)
        for (std::uint32_t s = 0; s < kSegments; ++s) {
            std::uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

Mesh sphere() {
    Mesh m;
    const int rings = 16;
    for (int i = 0; i <= rings; ++i) {
        float v = static_cast<float>(i) / rings * static_cast<float>(engine::kPi);
        for (int s = 0; s <= kSegments; ++s) {
            float u = static_cast<float>(s) / kSegments * kTau;
            Vector3 n{std::sin(v) * std::cos(u), -std::cos(v), std::sin(v) * std::sin(u)};
            m.vertices.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z});
        }
    }
    const std::uint32_t row = kSegments + 1;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i)
        for (std::uint32_t s = 0; s < kSegments; ++s) {
            std::uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

}  // namespace

Mesh makeMesh(RenderShape shape) {
    switch (shape) {
        case RenderShape::Box:
            return box();
        case RenderShape::Cylinder:
            return lathe(0);
        case RenderShape::Sphere:
            return sphere();
        case RenderShape::Capsule:
            return lathe(0.25f);
        case RenderShape::Plane: {
            Mesh m;
            quad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
            return m;
        }
        case RenderShape::Quad: {
            Mesh m;
            quad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
            return m;
        }
    }
    return box();
}

}  // namespace app::desktop
