#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

#include "app/desktop/gl.h"
#include "app/desktop/view_math.h"

namespace engine {
class Camera;
}

// The light of the window's 3D view for one frame: the sun (its direction, colour and
// shadow map), the sky and the ambient light of the scene's environment (day, snow, night,
// beach), distance fog, and what lights the dark: the player's headlamps, the street lamps
// (pools of light on the ground, glowing heads) and whatever is drawn emissive.
//
// The scene renderer owns the geometry and the draw loop; per frame it calls, in order:
//   prepare()                      what lights this frame (after it has gathered the lamps)
//   beginShadowPass() .. endShadowPass()   only when beginShadowPass() answers true: the
//                                  renderer draws every shadow caster near the eye with its
//                                  depth-only programs and shadowViewProj()
//   drawSky()                      after clearing, before the opaque geometry
//   bind(program)                  on every lit program it uses this frame (after glUseProgram)
//   drawLightPools()               after the opaque geometry, before the see-through
//   drawGlows()                    after the see-through geometry
// Every lit fragment shader includes shaderChunk() (after the preamble and defines) and
// ends with   fragColor = vec4(shade(albedo, normal, world, emissive), alpha);
namespace app::desktop {

// A lamp of the scene (a SceneryInstances instance with `light` > 0, a lit renderer).
struct SceneLamp {
    engine::Vector3 position;  // where the light is (the lamp's head)
    float reach = 0;           // metres it lights the ground within
    engine::Color colour{1, 0.85f, 0.6f, 1};
};

// The frame's light as numbers (the uniforms of shaderChunk()).
struct FrameLight {
    engine::Vector3 sunDir{0.35f, -0.8f, 0.45f};  // the way the sunlight travels (normalised)
    engine::Color sun{1, 0.97f, 0.9f, 1};         // its colour times its strength
    engine::Color skyAmbient{0.3f, 0.32f, 0.36f, 1}, groundAmbient{0.2f, 0.19f, 0.17f, 1};
    engine::Color skyTop{0.3f, 0.5f, 0.85f, 1}, skyHorizon{0.7f, 0.8f, 0.9f, 1};
    engine::Color fogColour{0.7f, 0.8f, 0.9f, 1};
    float fogStart = 300, fogEnd = 1000;
    float daylight = 1;     // 1 full day .. 0 deep night
    bool lampsLit = false;  // street lamps and lit windows are on (the daylight is low)
    bool headlamp = false;  // the player's headlamps are on
    engine::Vector3 headlampPos, headlampDir;
    float headlampReach = 0;
    engine::Vector3 eye;
};

class Lighting {
public:
    Lighting() = default;
    ~Lighting();
    Lighting(const Lighting&) = delete;
    Lighting& operator=(const Lighting&) = delete;

    // Needs a current context. False (with `error`) when a program or the shadow map fails.
    bool init(std::string* error);

    // Works the frame's light out from the engine (the scene's ambient light and its Light,
    // the camera's background colour, the player's bus and its headlamps) and keeps the
    // lamps nearest the eye that may light what is in view.
    void prepare(engine::Engine& engine, const engine::Camera& camera, const engine::Vector3& eye, float farPlane,
                 std::span<const SceneLamp> lamps);
    const FrameLight& frame() const { return frame_; }

    // GLSL (ES 3.00 subset) declarations and functions for every lit fragment shader:
    //   vec3 shade(vec3 albedo, vec3 normal, vec3 world, float emissive)
    // lights a surface by the sun (through the shadow map), the sky and ground ambient,
    // the headlamp and the nearest lamps, and fogs it by its distance from the eye.
    // `emissive` 1 is drawn at its own colour (lit windows at night), 0 lit as usual.
    static const char* shaderChunk();
    // Sets shaderChunk()'s uniforms on the program in use and binds the shadow map to
    // texture unit kShadowUnit.
    void bind(GLuint program) const;
    static constexpr int kShadowUnit = 7;

    // The sun's shadow map around `focus` (the player's bus, else the eye). False when
    // there is no sun to cast shadows (night) or shadows are off; then draw no casters.
    bool beginShadowPass(const engine::Vector3& focus);
    const Mat4& shadowViewProj() const { return shadowViewProj_; }
    // Puts the window's framebuffer and a `width` x `height` viewport back.
    void endShadowPass(int width, int height);

    void drawSky(const Mat4& view, const Mat4& proj);
    void drawLightPools(const Mat4& viewProj);
    void drawGlows(const Mat4& viewProj, const engine::Vector3& camRight, const engine::Vector3& camUp);

    // What the latest frame cost, for the window's frame statistics.
    std::int64_t drawCalls() const { return drawCalls_; }
    std::int64_t triangles() const { return triangles_; }

private:
    FrameLight frame_;
    Mat4 shadowViewProj_;
    std::vector<SceneLamp> near_;
    std::int64_t drawCalls_ = 0, triangles_ = 0;
    // The shadow map, the sky's, pools' and glows' programs and buffers.
    GLuint shadowFbo_ = 0, shadowDepth_ = 0;
    int shadowSize_ = 0;
    GLuint skyProgram_ = 0, poolProgram_ = 0, glowProgram_ = 0;
    GLuint vao_ = 0, vbo_ = 0;
};

}  // namespace app::desktop
