// The window's light: which environment each scene is and its figures, the sun's shadow
// matrix, the lamps kept for the shader (no display needed), and small scenes drawn with
// the light's shader chunk into an offscreen picture (LightGlTest: under a display).
#include "app/desktop/lighting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop/gl.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/light_environment.h"
#include "app/desktop/meshes.h"
#include "app/desktop/view_math.h"

namespace {

using namespace app::desktop;
using engine::Color;
using engine::Vector3;

float lum(const Color& c) {
    return lumaOf(c);
}

// ---------------------------------------------------------------- environments

struct SceneCase {
    const char* scene;
    SceneLightInputs in;
    Environment expected;
};

SceneLightInputs withSun(Color ambient, Color sun, float intensity, Color background) {
    SceneLightInputs in;
    in.ambient = ambient;
    in.hasSun = true;
    in.sunColour = sun;
    in.sunIntensity = intensity;
    in.background = background;
    in.farPlane = 900;
    return in;
}

SceneLightInputs withoutSun(Color ambient, Color background) {
    SceneLightInputs in;
    in.ambient = ambient;
    in.background = background;
    in.farPlane = 900;
    return in;
}

// What the shipped scenes (and the window tests' own) set, mode by mode.
std::vector<SceneCase> sceneCases() {
    const Color def{0.2f, 0.2f, 0.2f, 1}, sky{0.55f, 0.75f, 0.95f, 1};
    const Color sun{1, 0.96f, 0.88f, 1};
    return {
        {"driving, day", withSun(def, sun, 1, sky), Environment::Day},
        {"parking, day", withSun(def, sun, 1, sky), Environment::Day},
        {"driving, snow", withSun(def, {0.9f, 0.94f, 1, 1}, 0.9f, sky), Environment::Snow},
        {"driving, autumn", withoutSun(def, sky), Environment::Autumn},
        {"night", withSun({0.5f, 0.5f, 0.5f, 1}, {0.55f, 0.65f, 1, 1}, 0.2f, {0.02f, 0.03f, 0.08f, 1}), Environment::Night},
        {"beach", withSun(def, sun, 1, {0.6f, 0.85f, 1, 1}), Environment::Beach},
        {"menu", withoutSun(def, {0.1f, 0.12f, 0.18f, 1}), Environment::Studio},
        {"boot", withoutSun(def, {0.05f, 0.07f, 0.12f, 1}), Environment::Studio},
        {"test night", withoutSun({0.03f, 0.03f, 0.07f, 1}, {0.05f, 0.06f, 0.15f, 1}), Environment::Night},
        {"test snow parking", withoutSun({0.45f, 0.47f, 0.52f, 1}, {0.78f, 0.82f, 0.88f, 1}), Environment::Snow},
        {"a day sky dimmed to night by its ambient", withoutSun({0.02f, 0.02f, 0.02f, 1}, sky), Environment::Night},
    };
}

TEST(LightEnvironmentTest, EachSceneGetsTheLookOfItsMode) {
    for (const SceneCase& c : sceneCases()) {
        const FrameLight f = environmentLight(c.in);
        EXPECT_STREQ(environmentName(f.environment), environmentName(c.expected)) << c.scene;
        const bool night = c.expected == Environment::Night;
        EXPECT_EQ(f.lampsLit, night) << c.scene;
        EXPECT_EQ(f.shadows, !night) << c.scene;
        // The world's edge melts into the horizon: the fog is the horizon's colour, from
        // about 40% of the far plane to the far plane.
        EXPECT_EQ(f.fogColour, f.skyHorizon) << c.scene;
        EXPECT_FLOAT_EQ(f.fogEnd, 900) << c.scene;
        EXPECT_GE(f.fogStart, 0.3f * 900) << c.scene;
        EXPECT_LE(f.fogStart, 0.6f * 900) << c.scene;
        EXPECT_NEAR(f.sunDir.magnitude(), 1, 1e-4f) << c.scene;
        // A sun (or moon) from above, low enough for shadows a player sees.
        const float elevation = std::asin(-f.sunDir.y) / engine::kDeg2Rad;
        EXPECT_GT(elevation, 15) << c.scene;
        EXPECT_LT(elevation, 60) << c.scene;
        // The sky overhead and at the horizon differ (a gradient, not one colour).
        const Color& t = f.skyTop;
        const Color& h = f.skyHorizon;
        EXPECT_GT(std::fabs(t.r - h.r) + std::fabs(t.g - h.g) + std::fabs(t.b - h.b), 0.03f) << c.scene;
        EXPECT_GT(lum(f.skyAmbient), lum(f.groundAmbient)) << c.scene;
    }
}

TEST(LightEnvironmentTest, TheLooksDifferAsTheirScenesShould) {
    const auto cases = sceneCases();
    auto light = [&](const char* scene) {
        for (const SceneCase& c : cases)
            if (std::string(c.scene) == scene)
                return environmentLight(c.in);
        ADD_FAILURE() << scene;
        return FrameLight{};
    };
    const FrameLight day = light("driving, day"), snow = light("driving, snow"), night = light("night"), beach = light("beach"),
                     autumn = light("driving, autumn");
    // Snow: more light from the sky and the white ground, a softer sun.
    EXPECT_GT(lum(snow.skyAmbient), lum(day.skyAmbient));
    EXPECT_GT(lum(snow.groundAmbient), lum(day.groundAmbient));
    EXPECT_LT(lum(snow.sun), lum(day.sun));
    // Night: a dark blue sky and little light but what the moon and the lamps give.
    EXPECT_LT(lum(night.skyHorizon) * 4, lum(day.skyHorizon));
    EXPECT_GT(night.skyHorizon.b, night.skyHorizon.r);
    EXPECT_LT(lum(night.skyAmbient) * 2, lum(day.skyAmbient));
    // Beach: a warm, hazy horizon, and the haze starts nearer.
    EXPECT_GT(beach.skyHorizon.r - beach.skyHorizon.b, day.skyHorizon.r - day.skyHorizon.b);
    EXPECT_LT(beach.fogStart, day.fogStart);
    // Autumn: a golden sun.
    EXPECT_GT(autumn.sun.r - autumn.sun.b, day.sun.r - day.sun.b);
}

TEST(LightEnvironmentTest, BrokenSceneNumbersStillGiveFiniteLight) {
    const float nan = std::nanf("");
    SceneLightInputs in = withSun({nan, 0.2f, 0.2f, 1}, {nan, nan, 1, 1}, nan, {nan, -3, 40, 1});
    in.farPlane = nan;
    const FrameLight f = environmentLight(in);
    for (float v : {f.sun.r, f.sun.g, f.sun.b, f.skyTop.r, f.skyHorizon.b, f.skyAmbient.g, f.fogStart, f.fogEnd, f.daylight})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(f.fogEnd, f.fogStart);
}

// ---------------------------------------------------------------- the shadow matrix

TEST(ShadowMatrixTest, TheMapCoversTheGroundRoundTheFocusAndWhatStandsOnIt) {
    const Vector3 sunDir = Vector3{0.3f, -0.55f, 0.6f}.normalized();
    for (const Vector3 focus : {Vector3{0, 0, 0}, Vector3{812.3f, 4.2f, -377.9f}}) {
        const Mat4 m = shadowViewProjection(sunDir, focus, 120, 1024, 400);
        // The ground within 50 m of the focus and what stands up to 20 m on it.
        for (int k = 0; k <= 8; ++k)
            for (float y : {0.0f, 20.0f}) {
                const float a = static_cast<float>(k) * 0.785398f, r = k == 8 ? 0.0f : 50.0f;
                const Vector3 p = m.project(focus + Vector3{r * std::cos(a), y, r * std::sin(a)});
                EXPECT_LT(std::fabs(p.x), 1.0f) << k << "," << y;
                EXPECT_LT(std::fabs(p.y), 1.0f) << k << "," << y;
                EXPECT_LT(std::fabs(p.z), 1.0f) << k << "," << y;
            }
        // Nearer the sun is nearer in depth: what is above casts onto what is below.
        EXPECT_LT(m.project(focus + Vector3{0, 10, 0}).z, m.project(focus).z);
        // Far from the focus is off the map.
        const Vector3 far = m.project(focus + Vector3{200, 0, 0});
        EXPECT_GT(std::max(std::fabs(far.x), std::fabs(far.y)), 1.0f);
    }
}

TEST(ShadowMatrixTest, AMovingFocusMovesTheMapByWholeTexels) {
    // A still point keeps its place on the map's texel grid however the focus moves, so its
    // shadow's edge does not crawl as the bus drives.
    const Vector3 sunDir = Vector3{0.3f, -0.55f, 0.6f}.normalized();
    const Vector3 still{10, 1, 20};
    const int size = 1024;
    const Mat4 first = shadowViewProjection(sunDir, {0, 0, 0}, 120, size, 400);
    const Vector3 a = first.project(still);
    for (float step : {0.013f, 0.05f, 0.31f, 1.7f, 12.345f}) {
        const Mat4 moved = shadowViewProjection(sunDir, {step, 0, step * 0.7f}, 120, size, 400);
        const Vector3 b = moved.project(still);
        const float dx = (b.x - a.x) * size * 0.5f, dy = (b.y - a.y) * size * 0.5f;
        EXPECT_NEAR(dx, std::round(dx), 0.02f) << step;
        EXPECT_NEAR(dy, std::round(dy), 0.02f) << step;
    }
}

TEST(ShadowMatrixTest, TheMapReachesFurtherAheadOfTheViewThanBehindIt) {
    const Vector3 sunDir = Vector3{0.3f, -0.55f, 0.6f}.normalized();
    const Vector3 focus{100, 2, 50};
    struct Case {
        Vector3 forward;
        Vector3 shift;  // of the map's centre from the focus
    };
    const Case cases[] = {{{0, -0.2f, 1}, {0, 0, 24}},
                          {{-3, -1, -3}, {-16.97f, 0, -16.97f}},
                          {{0, -1, 0}, {0, 0, 0}},  // looking down: the focus in the middle
                          {{std::nanf(""), 0, 1}, {0, 0, 0}}};
    for (const Case& c : cases) {
        const Vector3 centre = shadowCentre(focus, c.forward, 120);
        const Vector3 shift = centre - focus;
        EXPECT_NEAR(shift.x, c.shift.x, 0.01f) << c.forward.x << "," << c.forward.z;
        EXPECT_NEAR(shift.y, c.shift.y, 0.01f) << c.forward.x << "," << c.forward.z;
        EXPECT_NEAR(shift.z, c.shift.z, 0.01f) << c.forward.x << "," << c.forward.z;
        // The focus itself stays well inside the map.
        const Vector3 q = shadowViewProjection(sunDir, centre, 120, 1024, 400).project(focus);
        EXPECT_LT(std::max(std::fabs(q.x), std::fabs(q.y)), 0.5f);
    }
}

// ---------------------------------------------------------------- lamps for the shader

TEST(NearestLampsTest, KeepsTheNearestThatMayLightTheViewNearestFirst) {
    const float nan = std::nanf("");
    // The eye at the origin looking along +z, the far plane at 300 m.
    const std::vector<SceneLamp> lamps = {
        {{0, 6, 50}, 12},    // 0: ahead, 50 m
        {{0, 6, -30}, 12},   // 1: behind, out of reach of the view
        {{3, 6, 10}, 12},    // 2: ahead, nearest
        {{0, 6, -8}, 12},    // 3: just behind, its light reaches ahead of the eye
        {{0, 6, 400}, 12},   // 4: beyond the far plane
        {{5, 6, 20}, 0},     // 5: lights nothing
        {{nan, 6, 5}, 12},   // 6: broken
        {{-20, 6, 80}, 12},  // 7: ahead, 83 m
        {{10, 6, 30}, 12},   // 8: ahead, 32 m
    };
    struct Case {
        std::size_t k;
        std::vector<float> expectedZ;  // the kept lamps, by their z
    };
    const Case cases[] = {
        {0, {}},
        {1, {-8}},
        {3, {-8, 10, 30}},
        {8, {-8, 10, 30, 50, 80}},
    };
    for (const Case& c : cases) {
        std::vector<SceneLamp> out{{{1, 1, 1}, 1}};  // whatever was there is replaced
        nearestLamps(lamps, {0, 1.5f, 0}, {0, 0, 1}, 300, c.k, out);
        ASSERT_EQ(out.size(), c.expectedZ.size()) << c.k;
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i].position.z, c.expectedZ[i]) << c.k << " #" << i;
    }
}

// ---------------------------------------------------------------- pictures

// A small offscreen picture with its own context: a plane and boxes drawn with a program
// that ends in the light's shade(), the shadow pass with a depth-only one.
class LightGlTest : public ::testing::Test {
protected:
    static constexpr int kSize = 128;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("light", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        gl_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(gl_, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(window_, gl_);

        std::string error;
        ASSERT_TRUE(lighting_.emplace().init(&error)) << error;
        const std::string lit = std::string(Lighting::shaderChunk()) + kLitFragment;
        litProgram_ = linkProgram(kVertex, lit.c_str(), &error);
        ASSERT_NE(litProgram_, 0u) << error;
        litNightProgram_ = linkProgram(kVertex, lit.c_str(), &error, Lighting::kNightDefine);
        ASSERT_NE(litNightProgram_, 0u) << error;
        litNoShadowProgram_ = linkProgram(kVertex, lit.c_str(), &error, Lighting::kNoShadowDefine);
        ASSERT_NE(litNoShadowProgram_, 0u) << error;
        const std::string noLamps = std::string(Lighting::kNightDefine) + "#define LT_LAMPS 0\n";
        litNoLampsProgram_ = linkProgram(kVertex, lit.c_str(), &error, noLamps.c_str());
        ASSERT_NE(litNoLampsProgram_, 0u) << error;
        depthProgram_ = linkProgram(kVertex, kDepthFragment, &error);
        ASSERT_NE(depthProgram_, 0u) << error;
        for (engine::RenderShape s : {engine::RenderShape::Box, engine::RenderShape::Plane}) upload(makeMesh(s));

        // The picture: colour and depth of its own, whatever the window has.
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, rbo_);
        glBindRenderbuffer(GL_RENDERBUFFER, rbo_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rbo_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }

    void TearDown() override {
        if (gl_) {
            lighting_.reset();
            for (const Gpu& g : meshes_) {
                glDeleteVertexArrays(1, &g.vao);
                glDeleteBuffers(2, g.buffers);
            }
            glDeleteProgram(litProgram_);
            for (GLuint p : {litNightProgram_, litNoShadowProgram_, litNoLampsProgram_}) glDeleteProgram(p);
            glDeleteProgram(depthProgram_);
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, rbo_);
            SDL_GL_DeleteContext(gl_);
        }
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    struct Thing {
        int mesh;  // 0 box, 1 plane
        Vector3 position, size;
        Color colour;
    };

    // A camera `height` m above the origin looking straight down (+z up the picture).
    void lookDown(float height) {
        const engine::Quaternion rot = engine::Quaternion::euler(90, 0, 0);
        ASSERT_NEAR((rot * Vector3::forward()).y, -1, 1e-4f);
        eye_ = {0, height, 0};
        view_ = viewMatrix(eye_, rot);
        proj_ = perspective(60, 1, 1, height * 4);
        forward_ = rot * Vector3::forward();
    }

    void lookAlong(const Vector3& eye, float pitchDegrees, float farPlane) {
        const engine::Quaternion rot = engine::Quaternion::euler(pitchDegrees, 0, 0);
        eye_ = eye;
        view_ = viewMatrix(eye_, rot);
        proj_ = perspective(60, 1, 0.5f, farPlane);
        forward_ = rot * Vector3::forward();
    }

    // The frame's light: a scene's environment with the eye set.
    FrameLight frameOf(const SceneLightInputs& in) const {
        FrameLight f = environmentLight(in);
        f.eye = eye_;
        return f;
    }

    // Variants of the lit program: the frame's own (day or night), or one of the cheaper.
    enum class Variant { Frame, NoShadow, NoLamps };

    void draw(const std::vector<Thing>& things, bool shadows, Variant variant = Variant::Frame) {
        Lighting& l = *lighting_;
        if (shadows && l.beginShadowPass({0, 0, 0})) {
            glUseProgram(depthProgram_);
            for (const Thing& t : things) drawThing(depthProgram_, t, l.shadowViewProj());
            l.endShadowPass(kSize, kSize);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        GLuint lit = l.nightVariant() ? litNightProgram_ : litProgram_;
        if (variant == Variant::NoShadow)
            lit = litNoShadowProgram_;
        else if (variant == Variant::NoLamps)
            lit = litNoLampsProgram_;
        glUseProgram(lit);
        l.bind(lit);
        for (const Thing& t : things) drawThing(lit, t, proj_ * view_);
    }

    void drawThing(GLuint program, const Thing& t, const Mat4& viewProj) {
        const Mat4 model = modelMatrix(t.position, engine::Quaternion::identity(), t.size);
        const Mat4 mvp = viewProj * model;
        glUniformMatrix4fv(glGetUniformLocation(program, "uMvp"), 1, GL_FALSE, mvp.m.data());
        glUniformMatrix4fv(glGetUniformLocation(program, "uModel"), 1, GL_FALSE, model.m.data());
        glUniform3f(glGetUniformLocation(program, "uAlbedo"), t.colour.r, t.colour.g, t.colour.b);
        glUniform3f(glGetUniformLocation(program, "uInvSize"), 1 / t.size.x, 1 / t.size.y, 1 / t.size.z);
        const Gpu& g = meshes_.at(static_cast<std::size_t>(t.mesh));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    // The picture's pixel where the world point is seen, as luminance 0..255.
    float at(const Vector3& world) {
        const Vector3 ndc = (proj_ * view_).project(world);
        const int x = std::clamp(static_cast<int>((ndc.x * 0.5f + 0.5f) * kSize), 0, kSize - 1);
        const int y = std::clamp(static_cast<int>((ndc.y * 0.5f + 0.5f) * kSize), 0, kSize - 1);
        return pixel(x, y);
    }
    float pixel(int x, int y) {
        unsigned char p[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    std::array<unsigned char, 3> rgb(int x, int y) {
        unsigned char p[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    std::optional<Lighting> lighting_;
    Vector3 eye_, forward_{0, 0, 1};
    Mat4 view_, proj_;

private:
    struct Gpu {
        GLuint vao = 0, buffers[2] = {};
        GLsizei count = 0;
    };
    void upload(const Mesh& mesh) {
        Gpu g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(2, g.buffers);
        glBindBuffer(GL_ARRAY_BUFFER, g.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(mesh.indices.size());
        meshes_.push_back(g);
    }

    static constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform vec3 uInvSize;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
    vNormal = mat3(uModel) * (aNormal * uInvSize * uInvSize);
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";
    static constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 uAlbedo;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (dot(n, ltEye - vWorld) < 0.0) n = -n;
    fragColor = vec4(shade(uAlbedo, n, vWorld, 0.0), 1.0);
}
)";
    static constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    GLuint litProgram_ = 0, litNightProgram_ = 0, litNoShadowProgram_ = 0, litNoLampsProgram_ = 0, depthProgram_ = 0, fbo_ = 0,
           rbo_[2] = {};
    std::vector<Gpu> meshes_;
};

const Color kGrey{0.6f, 0.6f, 0.6f, 1};

SceneLightInputs dayScene() {
    return withSun({0.2f, 0.2f, 0.2f, 1}, {1, 0.96f, 0.88f, 1}, 1, {0.55f, 0.75f, 0.95f, 1});
}
SceneLightInputs nightScene() {
    return withSun({0.2f, 0.2f, 0.2f, 1}, {0.55f, 0.65f, 1, 1}, 0.2f, {0.02f, 0.03f, 0.08f, 1});
}

TEST_F(LightGlTest, ABoxUnderTheSunDarkensTheGroundOnItsFarSideOnly) {
    lookDown(40);
    FrameLight f = frameOf(dayScene());
    // The sun from the -x side, steep enough that the shadow of a 6 m box ends within 6 m.
    f.sunDir = Vector3{1, -1.2f, 0}.normalized();
    const std::vector<Thing> scene = {{1, {0, 0, 0}, {60, 1, 60}, kGrey}, {0, {0, 3, 0}, {2, 6, 2}, kGrey}};
    const Vector3 shadowSide{3.5f, 0, 0}, sunSide{-3.5f, 0, 0}, aside{0, 0, 4};

    lighting_->prepare(f, {}, forward_);
    draw(scene, true);
    const float inShadow = at(shadowSide), lit = at(sunSide), besides = at(aside);
    EXPECT_LT(inShadow, lit * 0.7f) << "the shadow side is hardly darker";
    EXPECT_NEAR(lit, besides, 3.0f) << "the sun side or the side away from the shadow is darkened";

    // Without the shadow pass, or with the pass but the variant that leaves the map out,
    // the same ground is lit alike on both sides.
    lighting_->prepare(f, {}, forward_);
    draw(scene, false);
    EXPECT_NEAR(at(shadowSide), at(sunSide), 3.0f);
    draw(scene, true, Variant::NoShadow);
    EXPECT_NEAR(at(shadowSide), at(sunSide), 3.0f);
    EXPECT_NEAR(at(sunSide), lit, 3.0f);

    // At night there is no shadow pass.
    FrameLight night = frameOf(nightScene());
    lighting_->prepare(night, {}, forward_);
    EXPECT_FALSE(lighting_->beginShadowPass({0, 0, 0}));
}

TEST_F(LightGlTest, ALitLampPoolsLightOnTheGroundUnderItAtNight) {
    lookDown(40);
    const std::vector<Thing> ground = {{1, {0, 0, 0}, {60, 1, 60}, kGrey}};
    const std::vector<SceneLamp> lamps = {{{0, 6, 0}, 8, {1, 0.85f, 0.6f, 1}, 6}};
    const Vector3 under{0.5f, 0, 0.5f}, away{14, 0, 0};

    lighting_->prepare(frameOf(nightScene()), lamps, forward_);
    draw(ground, false);
    const float darkUnder = at(under), darkAway = at(away);
    lighting_->drawLightPools(proj_ * view_);
    EXPECT_GT(at(under), darkUnder + 40) << "no pool of light under the lamp";
    EXPECT_NEAR(at(away), darkAway, 1.0f) << "the pool reaches beyond the lamp's reach";

    // By day the lamps are off.
    lighting_->prepare(frameOf(dayScene()), lamps, forward_);
    draw(ground, false);
    const float day = at(under);
    lighting_->drawLightPools(proj_ * view_);
    EXPECT_NEAR(at(under), day, 1.0f);
}

TEST_F(LightGlTest, AtNightTheNearLampsLightWallsAndTheHeadlampTheRoadAhead) {
    // A wall 10 m ahead of the eye, a lamp 2 m in front of it.
    lookAlong({0, 2, -5}, 0, 200);
    const std::vector<Thing> wall = {{1, {0, 0, 0}, {60, 1, 60}, kGrey}, {0, {0, 3, 10.5f}, {10, 6, 1}, kGrey}};
    const Vector3 onWall{0, 2.5f, 10};
    const std::vector<SceneLamp> lamp = {{{0, 3, 8}, 6, {1, 0.85f, 0.6f, 1}, 3}};
    lighting_->prepare(frameOf(nightScene()), {}, forward_);
    draw(wall, false);
    const float unlit = at(onWall);
    lighting_->prepare(frameOf(nightScene()), lamp, forward_);
    ASSERT_EQ(lighting_->nearLamps().size(), 1u);
    draw(wall, false);
    EXPECT_GT(at(onWall), unlit + 40) << "the lamp does not light the wall before it";
    draw(wall, false, Variant::NoLamps);
    EXPECT_NEAR(at(onWall), unlit, 1.0f) << "a night without lamps lights the wall by a lamp";

    // The headlamp from the origin along +z: the road ahead is lit, behind it is not.
    lookDown(40);
    const std::vector<Thing> road = {{1, {0, 0, 0}, {60, 1, 60}, kGrey}};
    FrameLight f = frameOf(nightScene());
    lighting_->prepare(f, {}, forward_);
    draw(road, false);
    const float ahead = at({0, 0, 12}), behind = at({0, 0, -12});
    f.headlamp = true;
    f.headlampPos = {0, 1.2f, 0};
    f.headlampDir = Vector3{0, -0.12f, 1}.normalized();
    f.headlampReach = 40;
    lighting_->prepare(f, {}, forward_);
    draw(road, false);
    EXPECT_GT(at({0, 0, 12}), ahead + 30) << "the headlamp does not light the road ahead";
    EXPECT_NEAR(at({0, 0, -12}), behind, 1.0f) << "the headlamp lights the road behind";

    // What stands a metre in front of the lamp (the bus's own front) is not lit by it; a wall
    // ten metres ahead is.
    lookAlong({0, 1.2f, -6}, 0, 200);
    for (float z : {1.0f, 10.0f}) {
        const std::vector<Thing> wall = {{0, {0, 1.5f, z + 0.5f}, {6, 3, 1}, kGrey}};
        f.eye = eye_;
        f.headlamp = false;
        lighting_->prepare(f, {}, forward_);
        draw(wall, false);
        const float dark = at({0.5f, 1.0f, z});
        f.headlamp = true;
        lighting_->prepare(f, {}, forward_);
        draw(wall, false);
        if (z < 2)
            EXPECT_NEAR(at({0.5f, 1.0f, z}), dark, 2.0f) << "the headlamp lights what is right in front of it";
        else
            EXPECT_GT(at({0.5f, 1.0f, z}), dark + 30) << "the headlamp does not light a wall ahead";
    }
}

TEST_F(LightGlTest, TheSkyRunsFromTheHorizonUpAndStaysBehindWhatIsDrawn) {
    // The eye looks slightly up at the horizon; a red box stands in the picture's lower
    // right (the sun is off to the right and up, out of the left-hand column).
    lookAlong({0, 2, 0}, -20, 500);
    lighting_->prepare(frameOf(dayScene()), {}, forward_);
    draw({{0, {3, 0, 7}, {4, 4, 2}, {0.8f, 0.1f, 0.1f, 1}}}, false);
    const auto box = rgb(kSize - 12, 12);
    ASSERT_GT(box[0], box[2] + 30) << "the box is not where the test looks for it";
    lighting_->drawSky(view_, proj_);
    EXPECT_EQ(rgb(kSize - 12, 12), box) << "the sky is drawn over the box";

    // Up the left-hand column the sky turns from the light horizon to the deeper top.
    const FrameLight& f = lighting_->frame();
    float previous = 1e9f;
    for (int y = 4; y < kSize; y += 20) {
        const float l = pixel(4, y);
        EXPECT_LE(l, previous + 2.0f) << "row " << y;
        previous = l;
    }
    EXPECT_GT(pixel(4, 4), pixel(4, kSize - 4) + 10);
    EXPECT_NEAR(pixel(4, 4), lum(f.skyHorizon) * 255, 30);
}

}  // namespace
