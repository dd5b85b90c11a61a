// The 3D pass's pure parts: where textures fall on shapes, and the shapes' own UVs.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/desktop/meshes.h"
#include "app/desktop/render_animation.h"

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

TEST(WheelSpinTest, AWheelTurnsByTheDistanceOverItsRadius) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float pi = kFullTurn / 2;
    struct Case {
        const char* what;
        float angle, distance, radius, want;
    };
    const Case cases[] = {
        {"a quarter turn", 0, pi / 4, 0.5f, pi / 2},
        {"round past a whole turn", 6.0f, pi, 1.0f, 6.0f + pi - kFullTurn},
        {"backwards below zero", 0.5f, -1.0f, 1.0f, 0.5f - 1.0f + kFullTurn},
        {"a bus wheel over 10 m", 0, 10.0f, 0.5f, std::fmod(20.0f, kFullTurn)},
        {"no radius: stays", 1.0f, 5.0f, 0.0f, 1.0f},
        {"a distance that is not a number: stays", 1.0f, kNaN, 0.5f, 1.0f},
        {"an angle that is not a number starts again", kNaN, pi / 2, 1.0f, pi / 2},
    };
    for (const Case& c : cases) {
        const float got = wheelSpin(c.angle, c.distance, c.radius);
        EXPECT_NEAR(got, c.want, 1e-4) << c.what;
        EXPECT_TRUE(got >= 0 && got < kFullTurn) << c.what;
    }
}

TEST(WheelSpinTest, TheWheelsAheadOfTheAxlesMidpointSteer) {
    // A bus's axles at -4.5 and 1.5 m (its pivot at 0): the midpoint is -1.5 m.
    EXPECT_TRUE(isFrontWheel(1.5f, -4.5f, 1.5f));
    EXPECT_FALSE(isFrontWheel(-4.5f, -4.5f, 1.5f));
    EXPECT_FALSE(isFrontWheel(-1.5f, -4.5f, 1.5f));  // a middle axle does not
    EXPECT_FALSE(isFrontWheel(0, 0, 0));             // a single axle does not

    // A car turning right at 0.5 rad/s at 5 m/s with 2.5 m between its axles.
    EXPECT_NEAR(steerFromTurn(0.5f, 5.0f, 2.5f, 0.6f), std::atan(0.25f), 1e-5);
    EXPECT_NEAR(steerFromTurn(-0.5f, 5.0f, 2.5f, 0.6f), -std::atan(0.25f), 1e-5);
    EXPECT_NEAR(steerFromTurn(0.5f, -5.0f, 2.5f, 0.6f), -std::atan(0.25f), 1e-5);  // backing up
    EXPECT_FLOAT_EQ(steerFromTurn(3.0f, 2.0f, 2.5f, 0.6f), 0.6f);                  // held at full lock
    EXPECT_FLOAT_EQ(steerFromTurn(1.0f, 0.0f, 2.5f, 0.6f), 0.0f);                  // turning on the spot
    EXPECT_FLOAT_EQ(steerFromTurn(std::numeric_limits<float>::infinity(), 5.0f, 2.5f, 0.6f), 0.0f);
}

TEST(DoorTest, ADoorOpensAndClosesOverItsStateFromWhereItWas) {
    struct Case {
        const char* state;
        float progress, previous, want;
    };
    const Case cases[] = {
        {"DoorOpen", 0.25f, 0, 0.25f},  {"OPENING", 1.0f, 0, 1.0f}, {"door_opened", 2.5f, 0, 1.0f},
        {"DoorClose", 0.25f, 1, 0.75f}, {"Closed", 0.0f, 0, 0.0f},  // a shut door shown shut
        {"Idle", 0.1f, 0.5f, 0.5f},                                 // closing from half way
        {"DoorOpen", 0.2f, 0.6f, 0.6f},                             // opening from half way
        {"", 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(doorOpenAmount(c.state, c.progress, c.previous), c.want) << c.state << " " << c.progress;
}

TEST(WalkTest, LegsSwingWithTheGroundSpeedAndRestStandingStill) {
    const float pi = kFullTurn / 2;
    // Two strides of 0.7 m are one turn of the phase.
    EXPECT_NEAR(walkPhase(0, 1.4f, 0.7f), 0, 1e-4);
    EXPECT_NEAR(walkPhase(0, 0.35f, 0.7f), pi / 2, 1e-4);
    EXPECT_NEAR(walkPhase(1.0f, -0.35f, 0.7f), 1.0f + pi / 2, 1e-4);  // walking backwards steps too
    EXPECT_FLOAT_EQ(walkPhase(1.0f, 3.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(limbSwing(pi / 2, 0), 0);
    EXPECT_NEAR(limbSwing(pi / 2, 1.2f), 0.5f, 1e-5);
    EXPECT_NEAR(limbSwing(pi / 2, 0.6f), 0.25f, 1e-5);
    EXPECT_NEAR(limbSwing(pi / 2, 5.0f), 0.5f, 1e-5);  // running does not fling the legs further
    EXPECT_NEAR(limbSwing(3 * pi / 2, 1.2f), -0.5f, 1e-5);
}

TEST(LodTest, TheCheaperModelIsDrawnBeyondItsDistance) {
    struct Model {
        const Model* lod = nullptr;
        float lodDistance = 0;
    };
    Model far, mid{&far, 300}, near{&mid, 120}, none;
    Model loopA, loopB{&loopA, 10};
    loopA = {&loopB, 10};
    struct Case {
        const Model* model;
        float distance;
        const Model* want;
    };
    const Case cases[] = {
        {&near, 50, &near},   {&near, 120, &near},  // at the distance itself: still the full one
        {&near, 121, &mid},   {&near, 500, &far},     {&mid, 200, &mid},
        {&none, 1e6f, &none}, {nullptr, 10, nullptr}, {&near, std::numeric_limits<float>::quiet_NaN(), &near},
    };
    for (const Case& c : cases) EXPECT_EQ(lodFor(c.model, c.distance), c.want) << c.distance;
    // A chain that loops ends on one of its models.
    const Model* end = lodFor(&loopA, 100);
    EXPECT_TRUE(end == &loopA || end == &loopB);
}

}  // namespace
