// The window's light: the shader chunk every lit program includes (shade()), its uniforms
// (bind), the frame's light from the engine (prepare), the sun's shadow map (its texture,
// framebuffer and pass), and the sky, lamp pools and glows, each drawn by a small program
// of its own.
#include "app/desktop/lighting.h"

#include <algorithm>
#include <cmath>

#include "platform/components/camera.h"
#include "platform/components/renderer.h"
#include "platform/core/transform.h"

#include "app/desktop/gl_program.h"

#if __has_include("platform/vehicle/vehicle_controller.h")
#include "platform/vehicle/vehicle_controller.h"
// With the vehicle header present, prepare() reads the player's bus for its headlamps. Without it
// the program still builds, and a frame made from the scene keeps headlamp false, so bind() sends
// a black headlamp colour and drawLightPools() adds no beam.
#define BUSLINE_LIGHTING_HAS_VEHICLE 1
#endif

namespace app::desktop {

namespace {

using engine::Color;
using engine::Vector3;

// Per pixel, on a software rasteriser, which runs both sides of every branch: so there are
// no branches. Two variants, by a define: by day the sun through its shadow map (one
// filtered compare: the driver's 2x2 bilinear test; LT_NO_SHADOW leaves it out); by night
// (LT_NIGHT) the moon unshadowed, the headlamp and LT_LAMPS (at most Lighting::kMaxLamps)
// lamps, unrolled (an unused lamp has no colour). The shadow sample costs as much as the
// rest of the day's light; each lamp about as much as the headlamp.
const char* kChunk = R"(
#ifndef LT_LAMPS
#define LT_LAMPS 4
#endif
uniform vec3 ltSunDir;
uniform vec3 ltSun;
uniform vec3 ltSkyAmbient;
uniform vec3 ltGroundAmbient;
uniform vec3 ltEye;
uniform vec3 ltFogColour;
uniform vec2 ltFog;          // start, 1 / (end - start)
uniform mat4 ltShadowMatrix;  // world to map (anything off the map when there is no map)
uniform vec2 ltShadowBias;    // metres along the normal, depth units
uniform sampler2DShadow ltShadowMap;
uniform vec4 ltHeadlamp;  // position, 1 / reach squared
uniform vec3 ltHeadlampDir;
uniform vec3 ltHeadlampColour;  // black when off
uniform vec4 ltLamps[4];        // position, 1 / reach squared
uniform vec4 ltLampColours[4];  // colour, 2 / reach

#ifdef LT_NIGHT
vec3 ltLamp(vec4 lamp, vec4 colour, vec3 n, vec3 world, float wall) {
    vec3 d = lamp.xyz - world;
    float a = max(1.0 - dot(d, d) * lamp.w, 0.0);
    // Facing the lamp, roughly (not normalised: a little less light right under it).
    return colour.rgb * (a * a * wall * clamp(dot(n, d) * colour.w, 0.0, 1.0));
}
#else
float ltSunShadow(vec3 n, vec3 world, float ndl) {
    vec4 s = ltShadowMatrix * vec4(world + n * (ltShadowBias.x * (2.0 - ndl)), 1.0);
    float lit = textureLod(ltShadowMap, vec3(s.xy, min(s.z, 1.0) - ltShadowBias.y), 0.0);
    // Fades out towards the map's edge, so its end is not a line on the ground; beyond it
    // everything is lit.
    vec2 edge = abs(s.xy - 0.5) * 2.0;
    return mix(lit, 1.0, smoothstep(0.85, 1.0, max(edge.x, edge.y)));
}
#endif

vec3 shade(vec3 albedo, vec3 n, vec3 world, float emissive) {
    vec3 light = mix(ltGroundAmbient, ltSkyAmbient, n.y * 0.5 + 0.5);
    float ndl = max(dot(n, -ltSunDir), 0.0);
#ifdef LT_NIGHT
    light += ltSun * ndl;
    // The headlamp: a cone (its angle's cosine squared, kept signed), fading with distance.
    vec3 toFrag = world - ltHeadlamp.xyz;
    float dd = max(dot(toFrag, toFrag), 0.01);
    float along = dot(toFrag, ltHeadlampDir);
    // Nothing within a few metres of the lamp: not the bus's own front.
    float cone = smoothstep(0.64, 0.9, along * abs(along) / dd) * smoothstep(1.5, 4.0, along);
    float fall = max(1.0 - dd * ltHeadlamp.w, 0.0);
    light += ltHeadlampColour * (cone * fall * (0.35 + 0.65 * max(-dot(n, ltHeadlampDir), 0.0)));
    // The street lamps light walls, vehicles and people; the ground under them gets its
    // pool of light drawn over it, so what faces up takes little from here.
    float wall = 1.0 - 0.8 * max(n.y, 0.0);
#if LT_LAMPS > 0
    light += ltLamp(ltLamps[0], ltLampColours[0], n, world, wall);
#endif
#if LT_LAMPS > 1
    light += ltLamp(ltLamps[1], ltLampColours[1], n, world, wall);
#endif
#if LT_LAMPS > 2
    light += ltLamp(ltLamps[2], ltLampColours[2], n, world, wall);
#endif
#if LT_LAMPS > 3
    light += ltLamp(ltLamps[3], ltLampColours[3], n, world, wall);
#endif
#elif defined(LT_NO_SHADOW)
    light += ltSun * ndl;
#else
    light += ltSun * (ndl * ltSunShadow(n, world, ndl));
#endif
    vec3 c = mix(albedo * light, albedo, emissive);
    float f = clamp((length(ltEye - world) - ltFog.x) * ltFog.y, 0.0, 1.0);
    return mix(c, ltFogColour, f * f);
}
)";

// The sky: a grid over the screen at the far plane, its colour worked out per corner (the
// gradient is smooth enough to be interpolated), so its pixels cost no more than a flat
// colour's. The sun, the moon and the stars are sprites drawn over it.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aNdc;
uniform vec3 uForward;
uniform vec3 uRight;  // times the tangent of half the horizontal field of view
uniform vec3 uUp;     // the same for the vertical
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uHaze;  // the sun's wide glow (black: none)
out vec3 vColour;
void main() {
    vec3 ray = normalize(uForward + aNdc.x * uRight + aNdc.y * uUp);
    float d = max(dot(ray, uToSun), 0.0);
    float d2 = d * d;
    vColour = mix(uHorizon, uTop, smoothstep(0.0, 0.45, ray.y)) + uHaze * (d2 * d2 * d2);
    gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vColour;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColour, 1.0);
}
)";

// 16 by 12 cells of two triangles each: 384 triangles, 1152 corners. drawSky() takes its vertex
// count from these same constants, so the grid built in init() and the draw stay in step.
constexpr int kSkyColumns = 16, kSkyRows = 12;
constexpr int kStars = 400;

// Pools and glows: quads whose corners run -1..1, bright in the middle, nothing at the rim,
// added to what is drawn.
const char* kSpriteFragment = R"(
in vec2 vCorner;
in vec4 vColour;
uniform float uCore;  // a hot centre (glows) or none (pools)
out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r >= 1.0) discard;
    float a = (1.0 - r) * (1.0 - r) + uCore * smoothstep(0.12, 0.0, r);
    fragColor = vec4(vColour.rgb * (a * vColour.a), 1.0);
}
)";

// Must equal what addSprite() writes for one vertex: 3 of position, 2 of corner, 4 of colour, so
// 9. drawSprites() divides by it to get the vertex count.
constexpr std::size_t kSpriteFloats = kSpriteVertexFloats;

// The order of ChunkUniforms::at.
constexpr const char* kChunkUniforms[] = {"ltSunDir",    "ltSun",         "ltSkyAmbient",     "ltGroundAmbient", "ltEye",
                                          "ltFogColour", "ltFog",         "ltShadowMatrix",   "ltShadowBias",    "ltShadowMap",
                                          "ltHeadlamp",  "ltHeadlampDir", "ltHeadlampColour", "ltLamps",         "ltLampColours"};
// Indexes into ChunkUniforms::at, in the same order as kChunkUniforms. The static_assert in
// uniformsOf() compares the counts but cannot see two entries swapped, so a new uniform goes at
// the same place in both.
enum ChunkUniform {
    kSunDir,
    kSun,
    kSkyAmbient,
    kGroundAmbient,
    kEye,
    kFogColour,
    kFog,
    kShadowMatrix,
    kShadowBias,
    kShadowMap,
    kHeadlamp,
    kHeadlampDir,
    kHeadlampColour,
    kLamps,
    kLampColours,
    kChunkUniformCount
};

// Replaces NaN and both infinities, so a glow whose strength is not a number is drawn at the
// fallback instead of failing each comparison and vanishing.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// The GL context that made these objects must still be current here. Zero ids are skipped.
Lighting::~Lighting() {
    if (shadowFbo_)
        glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowDepth_)
        glDeleteTextures(1, &shadowDepth_);
    for (GLuint p : {skyProgram_, spriteProgram_})
        if (p)
            glDeleteProgram(p);
    for (GLuint a : {vao_, skyVao_})
        if (a)
            glDeleteVertexArrays(1, &a);
    for (GLuint b : {vbo_, skyVbo_})
        if (b)
            glDeleteBuffers(1, &b);
}

const char* Lighting::shaderChunk() {
    return kChunk;
}

// Stops at the first failure and returns false; what was made before that is left to the
// destructor. It needs a current GL context and is meant to run once, since a second run would
// overwrite ids that are still alive.
bool Lighting::init(std::string* error) {
    skyProgram_ = linkProgram(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_)
        return false;
    spriteProgram_ = linkProgram(kSpriteVertexShader, kSpriteFragment, error);
    if (!spriteProgram_)
        return false;
    // The sky's grid, corner by corner in clip space.
    std::vector<float> grid;
    for (int j = 0; j < kSkyRows; ++j)
        for (int i = 0; i < kSkyColumns; ++i) {
            // Worked in clip space: column 0 runs from -1 to -0.875 and column 15 ends at exactly
            // 1, so the grid covers the screen edge to edge.
            const float x0 = -1 + 2.0f * static_cast<float>(i) / kSkyColumns,
                        x1 = -1 + 2.0f * static_cast<float>(i + 1) / kSkyColumns;
            const float y0 = -1 + 2.0f * static_cast<float>(j) / kSkyRows, y1 = -1 + 2.0f * static_cast<float>(j + 1) / kSkyRows;
            // Two triangles sharing the diagonal from (x0, y0) to (x1, y1), two floats per corner,
            // unindexed.
            grid.insert(grid.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER at this moment, so
    // skyVbo_ has to be bound before this call. The vertex array remembers the pairing, and
    // drawSky() binds nothing else.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    // The stars: the same sky every night, none low on the horizon.
    stars_.clear();
    // A fixed seed, so each run gives the same stars.
    std::uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned overflow wrapping at 32 bits. The
    // low 8 bits, the least random, are dropped; the other 24 divided by 2^24 fit a float exactly
    // and give 0 up to but not including 1.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // Points are drawn in a cube and kept if they fall inside the unit ball, which spreads the
    // directions evenly; normalising the whole cube would crowd them towards its corners. Very
    // short vectors are refused before they are normalised, and the height test keeps stars more
    // than about 4.6 degrees above the horizon. Roughly one draw in four is kept.
    while (static_cast<int>(stars_.size()) < kStars) {
        // The braces fix the order of the three calls from left to right. As arguments in plain
        // parentheses they could run in another order and give another sky.
        const Vector3 d{next() * 2 - 1, next() * 2 - 1, next() * 2 - 1};
        const float m = d.magnitude();
        if (m > 0.1f && m <= 1 && d.y / m > 0.08f)
            stars_.push_back(d / m);
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    // Bound before spriteVertexLayout(), because attribute pointers take the buffer that is bound
    // when they are set.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    spriteVertexLayout();
    glBindVertexArray(0);

    // The shadow map: depth only, compared as it is sampled, filtered (2x2 percentage
    // closer), everything beyond its edge lit.
    shadowSize_ = kShadowSize;
    glGenTextures(1, &shadowDepth_);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // The texture has one level, and GL's default minifying filter wants mipmaps: without this
    // line it would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs the compare mode; without it the result of a lookup is undefined. With
    // GL_LEQUAL a lookup gives 1 (lit) where the point is no farther from the sun than the depth
    // stored.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so colour writes and reads are turned off. Some drivers would
    // otherwise call the framebuffer incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        if (error)
            *error = "the shadow map's framebuffer is not complete";
        return false;
    }
    return true;
}

// Collects what the scene sets, lets environmentLight() turn it into a frame, then adds the eye
// and the headlamps, which do not come from there. The result goes to the other prepare(), which
// stores it for the rest of the frame.
void Lighting::prepare(engine::Engine& engine, const engine::Camera& camera, const Vector3& eye, float farPlane,
                       std::span<const SceneLamp> lamps) {
    (void)engine;
    SceneLightInputs in;
    in.ambient = engine::RenderSettings::ambientLight;
    // With no active light hasSun stays false and the default sun values are left in place.
    if (const engine::Light* light = engine::Light::sun()) {
        in.hasSun = true;
        in.sunColour = light->color;
        in.sunIntensity = light->intensity;
    }
    in.background = camera.backgroundColor;
    in.farPlane = farPlane;
    FrameLight frame = environmentLight(in);
    frame.eye = eye;

#ifdef BUSLINE_LIGHTING_HAS_VEHICLE
    // The player's headlamps light the road ahead; they matter once the daylight is gone.
    if (engine::VehicleController* bus = engine::VehicleController::activePlayerVehicle())
        if (bus->lowBeamHeadlightsOn || bus->highBeamHeadlightsOn) {
            engine::Transform& bt = bus->transform();
            const Vector3 f = bt.forward();
            frame.headlamp = true;
            // Three metres ahead of the bus's position and 1.2 m above it. drawLightPools() counts
            // on this height when it puts the beam's pool 1.1 m below the lamp.
            frame.headlampPos = bt.position() + f * 3.0f + Vector3{0, 1.2f, 0};
            // The dip aims the beam at the road: with a level heading it falls 0.12 m per metre,
            // so from 1.2 m up it comes down to the bus's own level 10 m ahead.
            frame.headlampDir = (f + Vector3{0, -0.12f, 0}).normalized();
            // The high beam wins when both are on: 70 m instead of 40 m.
            frame.headlampReach = bus->highBeamHeadlightsOn ? 70.0f : 40.0f;
        }
#endif
    prepare(frame, lamps, camera.transform().rotation() * Vector3::forward());
}

// Starts a frame, so it has to run before beginShadowPass(), bind() and the draws, which all read
// what it stores. The shadow map of the last frame is dropped here, the counters go back to zero,
// and by day both lamp lists stay empty.
void Lighting::prepare(const FrameLight& frame, std::span<const SceneLamp> lamps, const Vector3& forward) {
    frame_ = frame;
    forward_ = forward;
    shadowReady_ = false;
    drawCalls_ = triangles_ = 0;
    near_.clear();
    lit_.clear();
    if (!frame_.lampsLit)
        return;
    // Two lists from the same lamps: near_ holds the few that the shader can light surfaces with,
    // lit_ the many that get a pool and a glow drawn.
    nearestLamps(lamps, frame_.eye, forward, frame_.fogEnd, kMaxLamps, near_);
    // One sum tests four numbers, as a NaN or an infinity in any of them makes it non-finite. A
    // lamp counts while the near edge of its reach is inside the fog: with the fog ending at 1000
    // m, one at 1020 m with a reach of 30 m is kept (990 < 1000).
    for (const SceneLamp& l : lamps)
        if (l.reach > 0 && std::isfinite(l.position.x + l.position.y + l.position.z + l.reach) &&
            Vector3::distance(l.position, frame_.eye) - l.reach < frame_.fogEnd)
            lit_.push_back(l);
}

// Asks GL for a program's uniform locations once and remembers them. A uniform that the program's
// variant does not use gets -1, which the glUniform calls ignore, so bind() can set the whole set
// on a day or a night program alike. Adding or forgetting a program may move the entries, so do
// not hold on to the reference.
const Lighting::ChunkUniforms& Lighting::uniformsOf(GLuint program) const {
    for (const ChunkUniforms& u : programs_)
        if (u.program == program)
            return u;
    ChunkUniforms u;
    u.program = program;
    static_assert(std::size(kChunkUniforms) == kChunkUniformCount && std::tuple_size_v<decltype(u.at)> == kChunkUniformCount);
    for (std::size_t i = 0; i < u.at.size(); ++i) u.at.at(i) = glGetUniformLocation(program, kChunkUniforms[i]);
    programs_.push_back(u);
    return programs_.back();
}

// Call this when a program is deleted. GL may give its id to a new program, which would then be
// handed the old one's locations.
void Lighting::forgetProgram(GLuint program) {
    std::erase_if(programs_, [&](const ChunkUniforms& u) { return u.program == program; });
}

// The program must already be in use: glUniform calls act on the current program, and this method
// does not switch to it. Call it after the shadow pass has ended, or the program is given no
// shadows for the frame.
void Lighting::bind(GLuint program) const {
    const auto& at = uniformsOf(program).at;
    const FrameLight& f = frame_;
    glUniform3f(at[kSunDir], f.sunDir.x, f.sunDir.y, f.sunDir.z);
    glUniform3f(at[kSun], f.sun.r, f.sun.g, f.sun.b);
    glUniform3f(at[kSkyAmbient], f.skyAmbient.r, f.skyAmbient.g, f.skyAmbient.b);
    glUniform3f(at[kGroundAmbient], f.groundAmbient.r, f.groundAmbient.g, f.groundAmbient.b);
    glUniform3f(at[kEye], f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(at[kFogColour], f.fogColour.r, f.fogColour.g, f.fogColour.b);
    // With fog from 300 to 1000 m the factor is 1/700, so a point 650 m away gets 0.5, which
    // shade() squares to a quarter fog. The lower limit avoids a division by zero when start and
    // end meet.
    glUniform2f(at[kFog], f.fogStart, 1.0f / std::max(f.fogEnd - f.fogStart, 0.001f));
    // Without this frame's map everything lands off it, where all is lit.
    Mat4 offMap;
    offMap.m.fill(0);
    // Each point lands on (4, 4). ltSunShadow() then finds an edge distance of |4 - 0.5| * 2 = 7,
    // far beyond 1, and its fade gives fully lit whatever the texture holds.
    offMap.at(0, 3) = offMap.at(1, 3) = 4;
    offMap.at(3, 3) = 1;
    glUniformMatrix4fv(at[kShadowMatrix], 1, GL_FALSE, (shadowReady_ ? shadowLookup_ : offMap).m.data());
    // A texel along the normal (more on slopes), and a little depth.
    const float texel = kShadowMetres / static_cast<float>(std::max(shadowSize_, 1));
    // The shader multiplies the first value by 2 - ndl, so it is one texel for a surface facing
    // the sun and up to two at a grazing angle. The second is 5 cm, as a share of the map's whole
    // depth.
    glUniform2f(at[kShadowBias], texel, 0.05f / kShadowDepth);
    glUniform1i(at[kShadowMap], kShadowUnit);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    // Bound even when this frame has no map: the shader samples it regardless and then mixes the
    // result away, so the unit needs a texture fit for a shadow sampler.
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    // Back to unit 0, so that a texture bound afterwards does not take the shadow map's place.
    glActiveTexture(GL_TEXTURE0);
    // The 1 stands in when the headlamp is off, to keep the division below sound; the colour is
    // black then. With a 40 m reach the factor is 1/1600, and 20 m away the light has fallen to 1
    // - 400/1600 = 0.75.
    const float reach = f.headlamp ? std::max(f.headlampReach, 0.1f) : 1.0f;
    glUniform4f(at[kHeadlamp], f.headlampPos.x, f.headlampPos.y, f.headlampPos.z, 1.0f / (reach * reach));
    glUniform3f(at[kHeadlampDir], f.headlampDir.x, f.headlampDir.y, f.headlampDir.z);
    if (f.headlamp)
        glUniform3f(at[kHeadlampColour], 1.0f, 0.95f, 0.8f);
    else
        glUniform3f(at[kHeadlampColour], 0, 0, 0);
    // Unused lamps have no colour and a reach of a millimetre.
    std::array<float, 4 * kMaxLamps> pos{};
    std::array<float, 4 * kMaxLamps> col{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxLamps); ++i) {
        pos.at(4 * i + 3) = 1e6f;
        if (i >= near_.size())
            continue;
        const SceneLamp& lamp = near_[i];
        pos.at(4 * i) = lamp.position.x;
        pos.at(4 * i + 1) = lamp.position.y;
        pos.at(4 * i + 2) = lamp.position.z;
        pos.at(4 * i + 3) = 1.0f / (lamp.reach * lamp.reach);
        col.at(4 * i) = lamp.colour.r;
        col.at(4 * i + 1) = lamp.colour.g;
        col.at(4 * i + 2) = lamp.colour.b;
        // Makes the facing term reach full strength at half the reach. For a reach of 10 m this is
        // 0.2: a wall facing the lamp from 5 m away gets 5 * 0.2 = 1, times the fade of (1 -
        // 25/100) squared, about 0.56.
        col.at(4 * i + 3) = 2.0f / lamp.reach;
    }
    // The whole array is sent each time, so a slot used by an earlier frame is cleared when fewer
    // lamps are near.
    glUniform4fv(at[kLamps], kMaxLamps, pos.data());
    glUniform4fv(at[kLampColours], kMaxLamps, col.data());
}

// Returns false, with GL untouched, when there is no map, the sun casts no shadows or the focus is
// not finite; bind() then lights everything. After true, draw the casters with shadowViewProj_ and
// call endShadowPass(). After false do not call it, as frameTarget_ has not been refreshed.
bool Lighting::beginShadowPass(const Vector3& focus) {
    shadowReady_ = false;
    if (!shadowFbo_ || !frame_.shadows || !std::isfinite(focus.x + focus.y + focus.z))
        return false;
    // Uses the sun and the view direction stored by prepare(), so that has to come first.
    shadowViewProj_ = shadowViewProjection(frame_.sunDir, shadowCentre(focus, forward_, kShadowMetres), kShadowMetres,
                                           shadowSize_, kShadowDepth);
    // Clip space -1..1 to the map's 0..1.
    Mat4 bias;
    // Each axis becomes 0.5 * v + 0.5: -1 goes to 0, 0 to 0.5 and 1 to 1. Depth is included
    // because the texture stores it as 0..1, and the compare needs both in the same range.
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    shadowLookup_ = bias * shadowViewProj_;
    // The frame may be drawn into a framebuffer of the window's own: it comes back after.
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    frameTarget_ = static_cast<GLuint>(drawn);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // glClear obeys the depth mask, so with writes off the map would keep its old depths.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both faces cast, so thin and open shapes throw a shadow too. endShadowPass() does not turn
    // culling back on; a later draw that wants it has to enable it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the sun, more on steep faces, to keep lit surfaces from
    // shadowing themselves. It works together with the bias that bind() sends.
    glPolygonOffset(1.5f, 3.0f);
    // Set before any caster is drawn, so a lit program bound from here on will look the map up. It
    // must not draw until endShadowPass(), since sampling a texture while rendering into it is
    // undefined.
    shadowReady_ = true;
    // Counts the pass itself as one call; the casters are not counted here.
    ++drawCalls_;
    return true;
}

// The old viewport was not saved, so the caller passes the frame's size.
void Lighting::endShadowPass(int width, int height) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget_);
    glViewport(0, 0, width, height);
}

// Can follow the solid scene: the grid sits at depth 1 and is tested with GL_LEQUAL, so it fills
// just the pixels still at the cleared depth.
void Lighting::drawSky(const Mat4& view, const Mat4& proj) {
    // The view's rows are right, up and back; the projection's diagonal the tangents.
    const Vector3 right{view.at(0, 0), view.at(0, 1), view.at(0, 2)};
    const Vector3 up{view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    const Vector3 back{view.at(2, 0), view.at(2, 1), view.at(2, 2)};
    // The first diagonal entry is 1 over the tangent of half the field of view, so its inverse is
    // the tangent: 1 for 90 degrees. A zero entry falls back to 1.
    const float sx = proj.at(0, 0) != 0 ? 1.0f / proj.at(0, 0) : 1.0f;
    const float sy = proj.at(1, 1) != 0 ? 1.0f / proj.at(1, 1) : 1.0f;
    const FrameLight& f = frame_;
    const Vector3 toSun = -f.sunDir;
    const bool night = f.environment == Environment::Night, outdoors = f.environment != Environment::Studio;
    // The sun by day; at night the moon, paler.
    const Color sun = night ? Color{0.55f, 0.58f, 0.65f, 1}
                            : Color{std::min(f.sun.r, 1.0f), std::min(f.sun.g, 1.0f) * 0.95f, std::min(f.sun.b, 1.0f) * 0.8f, 1};
    glUseProgram(skyProgram_);
    auto u = [&](const char* name) { return glGetUniformLocation(skyProgram_, name); };
    glUniform3f(u("uForward"), -back.x, -back.y, -back.z);
    glUniform3f(u("uRight"), right.x * sx, right.y * sx, right.z * sx);
    glUniform3f(u("uUp"), up.x * sy, up.y * sy, up.z * sy);
    glUniform3f(u("uTop"), f.skyTop.r, f.skyTop.g, f.skyTop.b);
    glUniform3f(u("uHorizon"), f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b);
    glUniform3f(u("uToSun"), toSun.x, toSun.y, toSun.z);
    // The shader raises the cosine to the sixth power: 30 degrees from the sun that is about 0.42,
    // so the haze adds some 5 percent of the sun's colour there.
    const float haze = outdoors && !night ? 0.12f : 0.0f;
    glUniform3f(u("uHaze"), sun.r * haze, sun.g * haze, sun.b * haze);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++drawCalls_;
    triangles_ += kSkyColumns * kSkyRows * 2;
    // A studio gets the gradient but no sun, moon or stars.
    if (!outdoors)
        return;

    // Sprites just inside the far plane, behind whatever is drawn.
    sprites_.clear();
    const float far = f.fogEnd * 0.9f;
    const Vector3 centre = f.eye + toSun * far;
    if (night) {
        // Sizes are shares of the distance, so the moon looks equally big whatever the fog's end:
        // 0.022 is a radius of about 1.3 degrees.
        addSprite(centre, right * (far * 0.022f), up * (far * 0.022f), sun);
        addSprite(centre, right * (far * 0.09f), up * (far * 0.09f), {sun.r, sun.g, sun.b, 0.08f});
        // A star a pixel or so across, whatever the window's size.
        GLint viewport[4] = {0, 0, 1, 720};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // At this distance a pixel spans 2 * far * sy / height metres, so the half size is 1.3
        // pixels. With far 900, sy 0.577 and 720 rows a pixel is 1.44 m and this gives 1.88 m. The
        // limit guards against a viewport of no height.
        const float star = far * 2.6f * sy / static_cast<float>(std::max(viewport[3], 1));
        for (const Vector3& d : stars_) addSprite(f.eye + d * far, right * star, up * star, {0.8f, 0.82f, 0.9f, 0.9f});
    } else {
        addSprite(centre, right * (far * 0.2f), up * (far * 0.2f), {sun.r, sun.g, sun.b, 0.3f});
        addSprite(centre, right * (far * 0.032f), up * (far * 0.032f), {sun.r, sun.g, sun.b, 1.2f});
    }
    drawSprites(proj * view, 1.0f);
}

// du and dv are half the quad's width and height as world vectors, so the caller chooses whether
// it faces the camera or lies on the ground. It appends six vertices (54 floats) to sprites_,
// which each draw method clears before it starts filling.
void Lighting::addSprite(const Vector3& c, const Vector3& du, const Vector3& dv, const Color& col) {
    const Vector3 corners[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
    const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k : {0, 1, 2, 0, 2, 3}) {
        const Vector3& v = corners[k];
        sprites_.insert(sprites_.end(), {v.x, v.y, v.z, uv[k][0], uv[k][1], col.r, col.g, col.b, col.a});
    }
}

// Draws whatever sprites_ holds in one call and leaves the list as it is. With an empty list no GL
// state is changed. Otherwise it ends with blending off, depth writes on and GL_LESS, whatever was
// set before.
void Lighting::drawSprites(const Mat4& viewProj, float core) {
    if (sprites_.empty())
        return;
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(glGetUniformLocation(spriteProgram_, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniform1f(glGetUniformLocation(spriteProgram_, "uCore"), core);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Replaces the whole store each time, so the driver need not wait for an earlier draw that
    // still reads the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites_.size() * sizeof(float)), sprites_.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Sprites are hidden by what stands in front of them but do not hide one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Plain addition, because the fragment shader has already multiplied the colour by its
    // strength. The order of the sprites therefore does not matter.
    glBlendFunc(GL_ONE, GL_ONE);
    const auto vertices = static_cast<GLsizei>(sprites_.size() / kSpriteFloats);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
    ++drawCalls_;
    triangles_ += vertices / 3;
}

void Lighting::drawLightPools(const Mat4& viewProj) {
    sprites_.clear();
    const FrameLight& f = frame_;
    if (!f.lampsLit)
        return;
    // How much of a lamp is left through the fog.
    auto through = [&](const Vector3& p) {
        // The same squared curve as the fog in shade(). A pool is added light, so it fades to
        // nothing rather than to the fog's colour: halfway through the fog t is 0.5 and 0.75 is
        // left.
        const float t =
            std::clamp((Vector3::distance(p, f.eye) - f.fogStart) / std::max(f.fogEnd - f.fogStart, 0.001f), 0.0f, 1.0f);
        return 1.0f - t * t;
    };
    for (const SceneLamp& l : lit_) {
        // A lamp with no height and a reach of 10 m is taken to hang 6 m above its ground.
        const float drop = l.height > 0 ? l.height : l.reach * 0.6f;
        const Vector3 ground{l.position.x, l.position.y - drop + 0.08f, l.position.z};
        const float k = 0.45f * through(ground);
        if (k <= 0.002f)
            continue;
        // Half sizes along x and z lay the quad flat, and the sprite shader cuts it to a circle
        // whose radius is the reach.
        addSprite(ground, {l.reach, 0, 0}, {0, 0, l.reach}, {l.colour.r, l.colour.g, l.colour.b, k});
    }
    if (f.headlamp) {
        // The beam's pool: a long oval on the road ahead of the bus.
        Vector3 flat{f.headlampDir.x, 0, f.headlampDir.z};
        // A beam pointing almost straight up or down has no heading to lay an oval along.
        if (flat.magnitude() > 0.1f) {
            flat = flat.normalized();
            const Vector3 side{flat.z, 0, -flat.x};
            // With a 40 m reach this is 16 m. The centre lies that far ahead, so the oval starts
            // below the lamp and is 32 m long and 8 m wide.
            const float half = f.headlampReach * 0.4f;
            const Vector3 centre{f.headlampPos.x + flat.x * half, f.headlampPos.y - 1.1f, f.headlampPos.z + flat.z * half};
            addSprite(centre, side * 4.0f, flat * half, {1.0f, 0.95f, 0.8f, 0.18f});
        }
    }
    // Over the ground they lie on, not fighting it for depth.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the pools towards the viewer. It has to be switched off again below, or
    // later fills would be shifted too.
    glPolygonOffset(-2.0f, -8.0f);
    drawSprites(viewProj, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// camRight and camUp turn each quad to face the camera. The scene's lamps glow at night, while the
// caller's points are drawn by day as well, at a quarter of their strength.
void Lighting::drawGlows(const Mat4& viewProj, const Vector3& camRight, const Vector3& camUp, std::span<const GlowPoint> points) {
    sprites_.clear();
    const FrameLight& f = frame_;
    // By day a lamp is hardly seen to glow.
    const float day = f.lampsLit ? 1.0f : 0.25f;
    auto through = [&](const Vector3& p) {
        const float t =
            std::clamp((Vector3::distance(p, f.eye) - f.fogStart) / std::max(f.fogEnd - f.fogStart, 0.001f), 0.0f, 1.0f);
        return 1.0f - t * t;
    };
    if (f.lampsLit)
        for (const SceneLamp& l : lit_) {
            const float k = 0.8f * through(l.position);
            if (k > 0.002f)
                addSprite(l.position, camRight * 0.9f, camUp * 0.9f, {l.colour.r, l.colour.g, l.colour.b, k});
        }
    for (const GlowPoint& p : points) {
        // A bad position or size would spoil the quad's vertices, and a radius of zero or less has
        // nothing to show.
        if (!std::isfinite(p.position.x + p.position.y + p.position.z + p.radius) || !(p.radius > 0))
            continue;
        // The colour's alpha is the point's strength. At 0.5, by night and halfway through the
        // fog, it comes to 0.5 * 1 * 0.75 = 0.375.
        const float k = finiteOr(p.colour.a, 1) * day * through(p.position);
        if (k > 0.002f)
            addSprite(p.position, camRight * p.radius, camUp * p.radius, {p.colour.r, p.colour.g, p.colour.b, k});
    }
    drawSprites(viewProj, 0.6f);
}

}  // namespace app::desktop
