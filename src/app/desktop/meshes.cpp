/*
 * Builds the unit shapes as vertex and index lists, works out box-mapped texture coordinates, and
 * packs scenery instances into one float array with chunks for culling. Flat shapes are put
 * together from quads; cylinders and capsules turn a profile round the y axis, and spheres stack
 * rings the same way. The functions share no state but the two constant detail levels and make no
 * graphics calls, so the results depend on the arguments alone.
 */
#include "app/desktop/meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app::desktop {

namespace {

using engine::RenderShape;
using engine::Vector3;

// Round shapes: segments round the axis and the sphere's rings, near and far.
struct Detail {
    // capRings counts the steps of one capsule cap, so 6 steps give 7 rings of vertices.
    int segments, sphereRings, capRings;
};
constexpr Detail kNear{16, 10, 6};
constexpr Detail kFar{8, 6, 3};
constexpr float kTau = static_cast<float>(2 * engine::kPi);

// Corners in order round the face; the first gets uv (0, 0), the second (0, 1), the
// third (1, 1).
void quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Taken before the corners are added, so the indices point at this face's own four vertices.
    // Faces share none, since a box corner needs a different normal on each face it touches.
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    int k = 0;
    for (const Vector3& p : {a, b, c, d}) {
        m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv[k][0], uv[k][1]});
        ++k;
    }
    // Two triangles split along the first to third corner. The callers order the corners so that
    // (b - a) x (c - a) points along n; reversing them would turn the face inside out for
    // back-face culling.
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
Mesh lathe(float capHeight, const Detail& detail) {
    const int segments = detail.segments;
    Mesh m;
    const float r = 0.5f;
    // Profile from bottom to top: (radius, y, normal radial, normal y).
    struct P {
        float radius, y, nr, ny;
    };
    std::vector<P> profile;
    const int capRings = capHeight > 0 ? detail.capRings : 0;
    const float body0 = -0.5f + capHeight, body1 = 0.5f - capHeight;
    if (capRings == 0) {
        // Rings at the rim are doubled, once with the cap's normal and once with the side's, which
        // keeps the edge sharp. The strip between such a pair has no area and draws nothing.
        profile.push_back({0, -0.5f, 0, -1});
        profile.push_back({r, -0.5f, 0, -1});
        profile.push_back({r, -0.5f, 1, 0});
        profile.push_back({r, 0.5f, 1, 0});
        profile.push_back({r, 0.5f, 0, 1});
        profile.push_back({0, 0.5f, 0, 1});
    } else {
        for (int i = 0; i <= capRings; ++i) {
            // The lower cap's angle climbs from -90 degrees to 0: with 3 cap rings it is -90, -60,
            // -30, 0. The upper cap goes on from 0 to 90, and the strip between the two rings at
            // angle 0 forms the straight body.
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
        for (int s = 0; s <= segments; ++s) {
            // The last column stands where the first does but has u = 1 instead of 0; without it
            // the final segment would run the texture backwards across its whole width.
            float a = static_cast<float>(s) / segments * kTau;
            float c = std::cos(a), sn = std::sin(a);
            m.vertices.push_back(
                {p.radius * c, p.y, p.radius * sn, p.nr * c, p.ny, p.nr * sn, static_cast<float>(s) / segments, p.y + 0.5f});
        }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i + 1 < rings; ++i)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // a and b are neighbours on one ring, c and d lie above them on the next. With 16
            // segments a row has 17 vertices, so i = 1, s = 0 gives 17, 18, 34, 35. The order a,
            // c, b faces outwards, as in quad().
            std::uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

Mesh sphere(const Detail& detail) {
    Mesh m;
    const int segments = detail.segments;
    const int rings = detail.sphereRings;
    for (int i = 0; i <= rings; ++i) {
        float v = static_cast<float>(i) / rings * static_cast<float>(engine::kPi);
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments * kTau;
            // The minus sign puts ring 0 at the bottom pole, so v grows upwards and the triangle
            // order used by lathe() faces outwards here too.
            Vector3 n{std::sin(v) * std::cos(u), -std::cos(v), std::sin(v) * std::sin(u)};
            m.vertices.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z, static_cast<float>(s) / segments,
                                  static_cast<float>(i) / rings});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            std::uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

}  // namespace

Mesh makeMesh(RenderShape shape, bool far) {
    const Detail& detail = far ? kFar : kNear;
    switch (shape) {
        case RenderShape::Box:
            return box();
        case RenderShape::Cylinder:
            return lathe(0, detail);
        case RenderShape::Sphere:
            return sphere(detail);
        case RenderShape::Capsule:
            // Caps of height 0.25 and radius 0.5 are flattened in the unit cube; they become true
            // half spheres when the shape is drawn twice as tall as it is wide.
            return lathe(0.25f, detail);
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
    // Reached for a value that none of the cases names, so the caller still gets something to
    // draw.
    return box();
}

TexCoord boxMapUv(const Vector3& local, const Vector3& normal, const Vector3& scale, float metresU, float metresV) {
    const Vector3 p = Vector3::scale(local, scale);
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    float u = 0, v = 0;
    // The >= comparisons settle ties. For example, normal (1, 0, 0), local (0.5, 0.25, 0.5) and
    // scale (4, 2, 6) give p = (2, 0.5, 3); x wins, and with 2 metres per repeat the result is
    // (1.5, 0.25).
    if (ay >= ax && ay >= az) {
        u = p.x;
        v = p.z;
    } else if (ax >= az) {
        u = p.z;
        v = p.y;
    } else {
        u = p.x;
        v = p.y;
    }
    // A zero, negative, tiny or non-finite repeat length counts as one metre, which avoids
    // dividing by zero.
    auto per = [](float metres) { return std::isfinite(metres) && metres > 1e-6f ? metres : 1.0f; };
    return {u / per(metresU), v / per(metresV)};
}

InstanceBuffer packInstances(const engine::SceneryInstances& scenery) {
    // `in` points at an element of drawn(), so those elements must stay in place until the floats
    // are written below.
    struct Placed {
        std::int64_t cell;
        bool transparent;
        const engine::SceneryInstances::Instance* in;
        float colour[4];
    };
    const auto& palette = scenery.palette;
    std::vector<Placed> placed;
    placed.reserve(scenery.drawn().size());
    // floor rather than truncation keeps squares equal in size across zero: 40 falls in cell 1, 5
    // in cell 0 and -5 in cell -1.
    auto cellOf = [](float v) { return static_cast<std::int64_t>(std::floor(v / kInstanceChunkSize)); };
    for (const auto& in : scenery.drawn()) {
        // An instance with a colour index outside the palette is dropped, not drawn in a
        // substitute colour.
        if (in.colour >= palette.size())
            continue;
        const engine::Color& c = palette[in.colour];
        // As a renderer's colour is drawn: a number that is not finite counts as 1.
        auto channel = [](float v, float most) { return std::isfinite(v) ? std::clamp(v, 0.0f, most) : 1.0f; };
        // Red, green and blue may go up to 4, brighter than full; alpha stops at 1.
        Placed p{0, false, &in, {channel(c.r, 4), channel(c.g, 4), channel(c.b, 4), channel(c.a, 1)}};
        if (!(p.colour[3] > 0.001f))
            continue;
        p.transparent = p.colour[3] < 0.999f;
        // Two 31-bit cell numbers in one key; scenery lies within a few kilometres.
        p.cell = (cellOf(in.position.x) & 0x7fffffff) << 31 | (cellOf(in.position.z) & 0x7fffffff);
        placed.push_back(p);
    }
    // Brings members of a chunk next to each other, with all opaque ones ahead of the see-through.
    // Being stable, it keeps the scenery's own order within a chunk.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.transparent != b.transparent ? !a.transparent : a.cell < b.cell;
    });

    InstanceBuffer out;
    out.data.reserve(placed.size() * kInstanceFloats);
    for (std::size_t begin = 0; begin < placed.size();) {
        std::size_t end = begin;
        Vector3 lo = placed[begin].in->position, hi = lo;
        // The first element matches itself, so end moves at least one step and the outer loop
        // always advances.
        while (end < placed.size() && placed[end].cell == placed[begin].cell &&
               placed[end].transparent == placed[begin].transparent) {
            const Vector3& p = placed[end].in->position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            ++end;
        }
        InstanceChunk chunk;
        chunk.first = static_cast<std::uint32_t>(begin);
        chunk.count = static_cast<std::uint32_t>(end - begin);
        chunk.centre = (lo + hi) * 0.5f;
        chunk.transparent = placed[begin].transparent;
        for (std::size_t i = begin; i < end; ++i) {
            const auto& in = *placed[i].in;
            // Half the size's diagonal reaches the farthest corner whatever the yaw. Two instances
            // 8 metres apart, each of size (2, 2, 1), lie 4 from the centre and have a half
            // diagonal of 1.5, so the radius is 5.5.
            chunk.radius = std::max(chunk.radius, (in.position - chunk.centre).magnitude() + 0.5f * in.size.magnitude());
            // Eleven numbers, matching kInstanceFloats; count() and chunk.first rely on that
            // stride.
            out.data.insert(out.data.end(),
                            {in.position.x, in.position.y, in.position.z, in.yaw * engine::kDeg2Rad, in.size.x, in.size.y,
                             in.size.z, placed[i].colour[0], placed[i].colour[1], placed[i].colour[2], placed[i].colour[3]});
        }
        out.chunks.push_back(chunk);
        begin = end;
    }
    return out;
}

}  // namespace app::desktop
