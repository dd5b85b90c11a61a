// The 3D pass's pure parts: where textures fall on shapes, and the shapes' own UVs.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/desktop/meshes.h"

namespace {

using namespace app::desktop;
using engine::Vector3;

TEST(BoxMapTest, EachFaceTakesItsPlaneInMetresOverTheTexturesRepeat) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Vector3 local, normal, scale;
        float metresU, metresV;
        float u, v;
    };
    const Case cases[] = {
        // A road 10 m wide and 20 m long, asphalt repeating every 4 m: x and z.
        {"top face", {0.5f, 0.5f, -0.25f}, {0, 1, 0}, {10, 1, 20}, 4, 4, 1.25f, -1.25f},
        {"bottom face", {-0.5f, -0.5f, 0.5f}, {0, -1, 0}, {10, 1, 20}, 4, 4, -1.25f, 2.5f},
        // A wall 6 m high facing x: along it (z) and up it (y), one bay and floor per 3 m.
        {"face towards x", {0.5f, 0.25f, 0.1f}, {1, 0, 0}, {2, 6, 30}, 3, 3, 1.0f, 0.5f},
        {"face towards z", {0.2f, -0.5f, 0.5f}, {0, 0, -1}, {15, 9, 1}, 3, 3, 1.0f, -1.5f},
        // Repeats need not be square.
        {"wide repeat", {0.5f, 0.5f, 0.5f}, {0, 0, 1}, {8, 2, 1}, 4, 0.5f, 1.0f, 2.0f},
        // Round shapes' normals lean: the largest part picks, ties go to y, then x.
        {"tie of x and y", {0.3f, 0.3f, 0.1f}, {d, d, 0}, {10, 10, 10}, 1, 1, 3.0f, 1.0f},
        {"tie of x and z", {0.3f, 0.2f, 0.3f}, {d, 0, d}, {10, 10, 10}, 1, 1, 3.0f, 2.0f},
        {"leaning towards z", {0.1f, 0.2f, 0.4f}, {0.3f, 0.4f, 0.866f}, {10, 10, 10}, 1, 1, 1.0f, 2.0f},
        // A broken repeat counts as one metre rather than dividing by nothing.
        {"zero and NaN repeats", {0.5f, 0.5f, 0.5f}, {0, 1, 0}, {2, 2, 4}, 0, kNaN, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        const TexCoord t = boxMapUv(c.local, c.normal, c.scale, c.metresU, c.metresV);
        EXPECT_NEAR(t.u, c.u, 1e-5) << c.what;
        EXPECT_NEAR(t.v, c.v, 1e-5) << c.what;
    }
}

TEST(MeshTest, EveryShapesOwnUvsCoverItsFacesOnce) {
    for (int s = 0; s < 6; ++s) {
        Mesh m = makeMesh(static_cast<engine::RenderShape>(s));
        float lowU = 1, highU = 0, lowV = 1, highV = 0;
        for (const MeshVertex& v : m.vertices) {
            lowU = std::min(lowU, v.u), highU = std::max(highU, v.u);
            lowV = std::min(lowV, v.v), highV = std::max(highV, v.v);
        }
        EXPECT_FLOAT_EQ(lowU, 0) << s;
        EXPECT_FLOAT_EQ(highU, 1) << s;
        EXPECT_FLOAT_EQ(lowV, 0) << s;
        EXPECT_FLOAT_EQ(highV, 1) << s;
    }
    // A picture on a quad stands upright and unmirrored as the camera sees its front (-z).
    Mesh quad = makeMesh(engine::RenderShape::Quad);
    for (const MeshVertex& v : quad.vertices) {
        EXPECT_FLOAT_EQ(v.u, v.px + 0.5f);
        EXPECT_FLOAT_EQ(v.v, v.py + 0.5f);
    }
}

}  // namespace
