#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

#include "app/desktop/gl.h"
#include "app/desktop/light_environment.h"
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
    // The same from a frame's light worked out elsewhere (its eye and far plane set): keeps
    // the lamps that light the view looking along `forward`.
    void prepare(const FrameLight& frame, std::span<const SceneLamp> lamps, const engine::Vector3& forward);
    const FrameLight& frame() const { return frame_; }

    // GLSL (ES 3.00 subset) declarations and functions for every lit fragment shader:
    //   vec3 shade(vec3 albedo, vec3 normal, vec3 world, float emissive)
    // lights a surface by the sun (through the shadow map), the sky and ground ambient,
    // the headlamp and the nearest lamps, and fogs it by its distance from the eye.
    // `emissive` 1 is drawn at its own colour (lit windows at night), 0 lit as usual.
    static const char* shaderChunk();
    // The chunk comes in two variants: by day (no define) the sun casts its shadows; by
    // night (kNightDefine among the program's defines) the moon lights unshadowed and the
    // headlamp and the nearest lamps light instead. Compile every lit program both ways and
    // use the one nightVariant() picks for the frame.
    static constexpr const char* kNightDefine = "#define LT_NIGHT 1\n";
    // Cheaper variants where they do not show: by day without the shadow map (what stands
    // far off), by night with fewer lamps ("#define LT_LAMPS n\n", n 0..kMaxLamps, beside
    // kNightDefine; the nearest n of nearLamps() light).
    static constexpr const char* kNoShadowDefine = "#define LT_NO_SHADOW 1\n";
    bool nightVariant() const { return frame_.lampsLit; }
    // Sets shaderChunk()'s uniforms on the program in use and binds the shadow map to
    // texture unit kShadowUnit.
    void bind(GLuint program) const;
    // bind() looks a program's uniforms up once; a program deleted while the lighting lives
    // must be forgotten, since a new one may get its name.
    void forgetProgram(GLuint program);
    static constexpr int kShadowUnit = 7;

    // The sun's shadow map around `focus` (the player's bus, else the eye), reaching further
    // ahead along the view than behind (shadowCentre()). False when
    // there is no sun to cast shadows (night) or shadows are off; then draw no casters.
    bool beginShadowPass(const engine::Vector3& focus);
    const Mat4& shadowViewProj() const { return shadowViewProj_; }
    // Puts the framebuffer the frame is drawn into and a `width` x `height` viewport back.
    void endShadowPass(int width, int height);

    // The sky at the far plane, depth-tested (less or equal) without writing depth: it may
    // also be drawn after the opaque geometry, where it shades only the pixels left open.
    void drawSky(const Mat4& view, const Mat4& proj);
    // While the lamps are lit: a pool of light on the ground under each lamp and ahead of
    // the headlamps (additive, depth-tested, no depth written).
    void drawLightPools(const Mat4& viewProj);
    // Lamp heads (while the lamps are lit) and `points` (vehicle lamps the renderer knows
    // of; drawn whatever the daylight, fainter by day) as soft additive sprites.
    void drawGlows(const Mat4& viewProj, const engine::Vector3& camRight, const engine::Vector3& camUp,
                   std::span<const GlowPoint> points = {});

    // What the latest frame cost, for the window's frame statistics.
    std::int64_t drawCalls() const { return drawCalls_; }
    std::int64_t triangles() const { return triangles_; }

    // The lamps shaderChunk() lights with (at most kMaxLamps, nearest the eye first).
    std::span<const SceneLamp> nearLamps() const { return near_; }
    static constexpr int kMaxLamps = 4;  // as many as shaderChunk() declares
    // The shadow map's side in texels and the ground it covers around the focus.
    static constexpr int kShadowSize = 1024;
    static constexpr float kShadowMetres = 120;
    static constexpr float kShadowDepth = 400;

private:
    void drawSprites(const Mat4& viewProj, float core);
    void addSprite(const engine::Vector3& centre, const engine::Vector3& du, const engine::Vector3& dv, const engine::Color& c);

    // shaderChunk()'s uniforms in one program, looked up on its first bind().
    struct ChunkUniforms {
        GLuint program = 0;
        std::array<GLint, 15> at{};
    };
    const ChunkUniforms& uniformsOf(GLuint program) const;

    FrameLight frame_;
    engine::Vector3 forward_{0, 0, 1};  // the view's
    Mat4 shadowViewProj_;
    Mat4 shadowLookup_;  // world to shadow-map texture coordinates and depth
    bool shadowReady_ = false;
    std::vector<SceneLamp> near_, lit_;  // the shader's lamps; every lit lamp (pools, glows)
    std::vector<float> sprites_;
    mutable std::vector<ChunkUniforms> programs_;
    std::int64_t drawCalls_ = 0, triangles_ = 0;
    // The shadow map, the sky's, pools' and glows' programs and buffers.
    GLuint frameTarget_ = 0;  // the framebuffer the frame is drawn into (restored after the shadow pass)
    GLuint shadowFbo_ = 0, shadowDepth_ = 0;
    int shadowSize_ = 0;
    GLuint skyProgram_ = 0, spriteProgram_ = 0;
    GLuint vao_ = 0, vbo_ = 0, skyVao_ = 0, skyVbo_ = 0;
    std::vector<engine::Vector3> stars_;  // directions
};

}  // namespace app::desktop
