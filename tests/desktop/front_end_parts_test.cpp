// The window's parts that need no display: screen mappings, the physical keys, the sound
// synthesiser, text clean-up and the link guard.
#include <cmath>
#include <vector>

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "app/desktop/audio_out.h"
#include "app/desktop/key_map.h"
#include "app/desktop/links.h"
#include "app/desktop/meshes.h"
#include "app/desktop/synth.h"
#include "app/desktop/ui_layer.h"
#include "app/desktop/view_math.h"

namespace {

using namespace app::desktop;
using engine::Key;
using engine::Vector2;
using engine::Vector3;

// Canvas y runs upwards and window y downwards, so the mapping flips y as well as scaling. In the
// 1280x1024 case the scale stays 1 and 1024 - 720 = 304 pixels are left over; half of them, 152,
// lie above the canvas, which is where its top edge (y = 720) lands.
TEST(CanvasMappingTest, FitsTheCanvasAndMapsPointsBothWays) {
    struct Case {
        float w, h;
        Vector2 canvasPoint, windowPoint;
    };
    const Case cases[] = {
        {1280, 720, {0, 0}, {0, 720}},        // lower-left corner of the canvas: bottom of the window
        {1280, 720, {640, 360}, {640, 360}},  // centre
        {640, 360, {1280, 720}, {640, 0}},    // half size: top-right corner
        {1280, 1024, {0, 720}, {0, 152}},     // taller window: the canvas is centred
    };
    for (const Case& c : cases) {
        CanvasMapping m = CanvasMapping::fit({1280, 720}, c.w, c.h);
        Vector2 w = m.toWindow(c.canvasPoint);
        EXPECT_NEAR(w.x, c.windowPoint.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(w.y, c.windowPoint.y, 1e-3) << c.w << "x" << c.h;
        // Starts from the computed window point rather than the expected one, so this checks that
        // toCanvas undoes toWindow.
        Vector2 back = m.toCanvas(w);
        EXPECT_NEAR(back.x, c.canvasPoint.x, 1e-3);
        EXPECT_NEAR(back.y, c.canvasPoint.y, 1e-3);
    }
}

TEST(ViewMathTest, TheCameraSeesWhatIsAheadOfItAndNothingBehind) {
    // A camera at the origin turned right (yaw 90) looks along +x.
    engine::Quaternion yaw = engine::Quaternion::euler(0, 90, 0);
    // The view matrix stands on the right because it applies first: world to camera, then camera
    // to clip space.
    Mat4 vp = perspective(60, 16.0f / 9.0f, 0.3f, 100) * viewMatrix({0, 0, 0}, yaw);
    float w = 0;
    Vector3 ahead = vp.project({10, 0, 0}, &w);
    EXPECT_GT(w, 0);
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    // After the divide by w, a point behind the camera can still land at plausible screen
    // coordinates, so callers have to tell it by the negative w.
    vp.project({-10, 0, 0}, &w);
    EXPECT_LT(w, 0) << "behind the camera";
    // To the camera's right is the game's -z once turned.
    Vector3 right = vp.project({10, 0, -5}, &w);
    EXPECT_GT(right.x, 0);
    Vector3 up = vp.project({10, 3, 0}, &w);
    EXPECT_GT(up.y, 0);
    // Beyond the far plane lands outside the depth range.
    EXPECT_GT(vp.project({150, 0, 0}).z, 1);
}

TEST(ViewMathTest, BadCameraNumbersStillGiveAUsableProjection) {
    // Aspect, near and far are bad in every pass too (NaN, -1 and 0), so no field of view here is
    // tried with good companions. Only finite entries are required, not any particular projection.
    for (float fov : {0.0f, -5.0f, NAN, 400.0f}) {
        Mat4 p = perspective(fov, NAN, -1, 0);
        for (float v : p.m) EXPECT_TRUE(std::isfinite(v)) << fov;
    }
}

TEST(ViewMathTest, LayerCullDistancesFallBackToTheFarPlane) {
    // The braces zero all 32 entries, so layer 0 below reads as having no distance of its own.
    std::array<float, 32> d{};
    d[8] = 70;
    d[9] = 5000;
    EXPECT_EQ(cullDistance(d, 8, 300), 70);
    EXPECT_EQ(cullDistance(d, 0, 300), 300) << "0 means the far plane";
    EXPECT_EQ(cullDistance(d, 9, 300), 300) << "never further than the far plane";
    // Layers 40 and -1 lie outside the 32 entries, so the function has to check the range before
    // it indexes the array.
    EXPECT_EQ(cullDistance(d, 40, 300), 300) << "a layer out of range";
    EXPECT_EQ(cullDistance(d, -1, 300), 300);
}

// Near and far versions alike; a far round shape has fewer triangles, any other is its near one.
TEST(MeshTest, EveryShapeFitsTheUnitCubeWithUnitNormals) {
    for (bool far : {false, true})
        for (int s = 0; s < 6; ++s) {
            SCOPED_TRACE(testing::Message() << "shape " << s << (far ? ", far" : ", near"));
            // Shapes are reached by enumerator value, 0 to 5; one with a higher value isn't
            // covered until the loop bound is raised.
            const auto shape = static_cast<engine::RenderShape>(s);
            Mesh m = makeMesh(shape, far);
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            // This is the largest coordinate on any axis, so a shape must reach 0.5 from the
            // centre on at least one axis and exceed it on none; a flat shape can still pass.
            float maxExtent = 0;
            for (const MeshVertex& v : m.vertices) {
                maxExtent = std::max({maxExtent, std::fabs(v.px), std::fabs(v.py), std::fabs(v.pz)});
                EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1, 1e-3);
            }
            EXPECT_NEAR(maxExtent, 0.5f, 1e-3);
            for (std::uint32_t i : m.indices) EXPECT_LT(i, m.vertices.size());
            if (!far)
                continue;
            // Both counts are indices, three to a triangle, so comparing them compares triangles:
            // a near shape with 600 indices allows its far version at most 300.
            const std::size_t near = makeMesh(shape).indices.size();
            const bool round = shape == engine::RenderShape::Cylinder || shape == engine::RenderShape::Sphere ||
                               shape == engine::RenderShape::Capsule;
            if (round)
                EXPECT_LE(m.indices.size() * 2, near) << "at most half the triangles";
            else
                EXPECT_EQ(m.indices.size(), near);
        }
}

TEST(KeyMapTest, PhysicalKeysBecomeTheGamesKeys) {
    struct Case {
        int scancode;
        Key key;
    };
    // SDL numbers the 0 key after 9, unlike the digits' usual order, so both ends of the row are
    // checked. Keypad Enter shares Return with the main key, and a key without a mapping gives
    // None.
    const Case cases[] = {{SDL_SCANCODE_W, Key::W},
                          {SDL_SCANCODE_UP, Key::UpArrow},
                          {SDL_SCANCODE_SPACE, Key::Space},
                          {SDL_SCANCODE_TAB, Key::Tab},
                          {SDL_SCANCODE_LSHIFT, Key::LeftShift},
                          {SDL_SCANCODE_ESCAPE, Key::Escape},
                          {SDL_SCANCODE_F1, Key::F1},
                          {SDL_SCANCODE_0, Key::Alpha0},
                          {SDL_SCANCODE_9, Key::Alpha9},
                          {SDL_SCANCODE_KP_ENTER, Key::Return},
                          {SDL_SCANCODE_CAPSLOCK, Key::None}};
    for (const Case& c : cases) EXPECT_EQ(keyFromScancode(c.scancode), c.key) << c.scancode;
}

// Returns the mean square of the next `frames` stereo frames, two floats each, and checks that no
// sample passes full scale. Mixing also moves the synth forward, so each call measures the stretch
// after the last one.
float energy(Synth& s, int frames) {
    std::vector<float> buf(static_cast<std::size_t>(frames) * 2, 0.0f);
    s.mix(buf.data(), frames);
    double e = 0;
    for (float v : buf) {
        EXPECT_LE(std::fabs(v), 1.0f);
        e += v * v;
    }
    return static_cast<float>(e / static_cast<double>(buf.size()));
}

TEST(SynthTest, OneShotsSoundScaleWithVolumeAndEnd) {
    Synth loud(8000), quiet(8000);
    loud.playOnce("horn", 1.0f, 1, 0.5);
    quiet.playOnce("horn", 0.25f, 1, 0.5);
    // At 8000 frames a second this is the first 0.25 s, while the 0.5 s horn still sounds. A
    // volume of 0.25 should give 0.25 * 0.25 = 0.0625 of the energy.
    float l = energy(loud, 2000), q = energy(quiet, 2000);
    EXPECT_GT(l, 0.001f);
    EXPECT_NEAR(q / l, 0.0625f, 0.02f) << "energy goes with the square of the volume";
    // Called only to let time pass: 2000 + 8000 frames make 1.25 s.
    energy(loud, 8000);
    EXPECT_EQ(loud.voices(), 0u) << "a 0.5 s horn is over after 1.25 s";
    EXPECT_EQ(energy(loud, 800), 0.0f);
}

TEST(SynthTest, SilentOrBrokenSoundsAddNothing) {
    Synth s(8000);
    s.playOnce("click", 0, 1, 0.1);
    s.playOnce("click", NAN, 1, 0.1);
    // Nothing has been mixed yet, so zero voices means both sounds were turned away at playOnce,
    // not that they ran out.
    EXPECT_EQ(s.voices(), 0u);
    s.playOnce("unknown kind", 1, NAN, 1e9);  // still a short beep, never forever
    // Seven seconds of mixing must outlast the beep even though a length of 1e9 s was asked for.
    energy(s, 8000 * 7);
    EXPECT_EQ(s.voices(), 0u);
}

TEST(SynthTest, LoopsLastWhileKeptAndStopWhenTheirSourceDoes) {
    // A loop lives from frame to frame: keepLoop has to be called again before each endFrame, or
    // that endFrame drops it. Keeping the same key twice changes the running voice instead of
    // adding a second, hence the count of 1.
    Synth s(8000);
    s.keepLoop("/Bus#Engine", "engine", 0.6f, 1.2f);
    s.endFrame();
    EXPECT_GT(energy(s, 800), 0.001f);
    s.keepLoop("/Bus#Engine", "engine", 0.6f, 1.6f);  // the same loop, a new pitch
    s.endFrame();
    EXPECT_EQ(s.voices(), 1u);
    s.endFrame();  // not kept this frame
    EXPECT_EQ(s.voices(), 0u);
}

// A kind that is given wins over the clip's name. Otherwise a known word anywhere in the name
// decides, as in BusEngineLoop, and beep is the fallback.
TEST(SoundKindTest, ClipsWithoutAKindAreGuessedFromTheirName) {
    EXPECT_EQ(soundKindFor("door", "Anything"), "door");
    EXPECT_EQ(soundKindFor("", "HornClip2"), "horn");
    EXPECT_EQ(soundKindFor("", "ButtonClick"), "click");
    EXPECT_EQ(soundKindFor("", "BusEngineLoop"), "engine");
    EXPECT_EQ(soundKindFor("", "Whatever"), "beep");
}

TEST(PlainTextTest, RichTextTagsAreTakenOutAndOtherBracketsKept) {
    EXPECT_EQ(plainText("<b>Level</b> <color=#ff0000>5</color>"), "Level 5");
    EXPECT_EQ(plainText("<size=40>Big</size>"), "Big");
    // Having both brackets isn't enough to make a tag, and in the next case a bracket that never
    // closes must not swallow the rest of the text.
    EXPECT_EQ(plainText("a < b > c"), "a < b > c");
    EXPECT_EQ(plainText("<unclosed"), "<unclosed");
}

TEST(LinksTest, OnlyWebLinksAreHandedToTheBrowser) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "http://", "; rm -rf /", "mailto:a@b.c"}) {
        std::string why;
        EXPECT_FALSE(openInBrowser(url, &why)) << url;
        EXPECT_FALSE(why.empty()) << url;
    }
}

}  // namespace
