// The window's 3D view: the shaders (lit per vertex, the headlamp per pixel, sprites for
// particles) and their compiling; small colour and matrix helpers; SceneRenderer::init
// (programs and meshes), batchFor (a scenery component's instances uploaded once) and draw
// (camera, sun and ambient, fog, then every renderer of the active scene and the scenery
// chunks in view, opaque front to back, transparent back to front, then particles).
#include "app/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/components/animator.h"
#include "platform/components/camera.h"
#include "platform/components/particle_system.h"
#include "platform/components/renderer.h"
#include "platform/core/transform.h"

#include "app/desktop/gl_program.h"
#include "app/desktop/meshes.h"
#include "app/desktop/render_animation.h"
#include "app/desktop/render_lamps.h"

#if __has_include("platform/vehicle/vehicle_controller.h")
#include "platform/vehicle/vehicle_controller.h"
#define BUSLINE_DESKTOP_HAS_VEHICLE 1
#endif

namespace app::desktop {

namespace {

using engine::Color;
using engine::Vector3;

// One program family for every shape and instance: the vertex code places the shape (or
// the instance) and works out its texture coordinates; the fragment code takes the
// texture and hands the surface to the window's light (Lighting::shaderChunk()). The
// depth-only variant (DEPTH_ONLY) runs the same vertex code for the sun's shadow map.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec3 uScale;   // the unit shape's drawn size (instances: their component's scale)
uniform vec2 uMetres;  // a box-mapped texture's repeat in metres; 0: the mesh's own UVs
#ifdef INSTANCED
// One scenery instance: its centre and yaw (radians) and its size in the object's space.
layout(location = 3) in vec4 iPlace;
layout(location = 4) in vec3 iSize;
layout(location = 5) in vec4 iColor;
uniform mat4 uPart;        // a model's part in the unit cube the instance's box stretches
uniform mat3 uPartNormal;  // (identity for a shape)
uniform vec4 uPartColor;   // the part's own colour (white for a shape)
uniform float uPaint;      // 1: the instance's colour times the part's; 0: the part's alone
uniform vec3 uEye;
uniform float uCull;  // an instance whose centre is farther from the eye is not drawn
// Nor one that would cover less than a pixel and a half: farther than its size times this.
uniform float uSizeCut;
#else
uniform vec4 uColor;
#endif
#ifndef DEPTH_ONLY
out vec4 vColor;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#endif
#ifdef VERTEX_LIT
// Lit at the corners (see LitProgram::load): the light on a white surface less the fog's
// share, and the fog's share, so that a pixel's colour is albedo * vLight + vFog.
uniform float uEmissive;
out vec3 vLight;
out vec3 vFog;
#endif
// A box-mapped face takes the plane it lies in, picked by the largest part of its normal.
vec2 boxUv(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    if (a.x >= a.z) return p.zy;
    return p.xy;
}
void main() {
#ifdef INSTANCED
    // The yaw turns +z towards +x, as the engine's rotations do.
    float c = cos(iPlace.w), s = sin(iPlace.w);
    vec3 p = (uPart * vec4(aPos, 1.0)).xyz * iSize;
    vec3 local = vec3(c * p.x + s * p.z, p.y, c * p.z - s * p.x) + iPlace.xyz;
    vec3 q = (uPartNormal * aNormal) / iSize;
    vec3 localNormal = vec3(c * q.x + s * q.z, q.y, c * q.z - s * q.x);
    vec3 sized = p * uScale;
    vec4 base = mix(vec4(uPartColor.rgb, uPartColor.a * iColor.a), iColor * uPartColor, uPaint);
#else
    vec3 local = aPos;
    vec3 localNormal = aNormal;
    vec3 sized = aPos * uScale;
    vec4 base = uColor;
#endif
    gl_Position = uMvp * vec4(local, 1.0);
#ifndef DEPTH_ONLY
    vWorld = (uModel * vec4(local, 1.0)).xyz;
    vNormal = uNormal * localNormal;
    vColor = base;
    vUv = uMetres.x > 0.0 ? boxUv(sized, aNormal) / uMetres : aUv;
#endif
#ifdef VERTEX_LIT
    vec3 n = normalize(vNormal);
    if (dot(n, ltEye - vWorld) < 0.0) n = -n;
    vFog = shade(vec3(0.0), n, vWorld, uEmissive);
    vLight = shade(vec3(1.0), n, vWorld, uEmissive) - vFog;
#endif
#ifdef INSTANCED
    // Beyond the cull distance every corner goes to one point outside the view.
    float away = length((uModel * vec4(iPlace.xyz, 1.0)).xyz - uEye);
    if (away > uCull || away > length(iSize) * uSizeCut) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
#endif
}
)";

const char* kLitFragment = R"(
in vec4 vColor;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uAlbedo;  // the white texture when there is none
uniform float uEmissive;    // 1: drawn at its own colour whatever the light
#ifdef VERTEX_LIT
in vec3 vLight;
in vec3 vFog;
#endif
out vec4 fragColor;
void main() {
    vec4 tex = texture(uAlbedo, vUv);
#ifdef VERTEX_LIT
    fragColor = vec4(vColor.rgb * tex.rgb * vLight + vFog, vColor.a * tex.a);
#else
    vec3 n = normalize(vNormal);
    // Two-sided: a plane is lit from whichever side it is seen.
    if (dot(n, ltEye - vWorld) < 0.0) n = -n;
    fragColor = vec4(shade(vColor.rgb * tex.rgb, n, vWorld, uEmissive), vColor.a * tex.a);
#endif
}
)";

// Depth only for the shadow map (which has no colour to write); the flattened shadows on
// the ground write their tint.
const char* kDepthFragment = R"(
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    fragColor = uTint;
}
)";

// The ground the flattened shadows lie on: just over the road and the pavements.
constexpr float kShadowPlaneY = 0.14f;

const char* kSpriteFragment = R"(
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    fragColor = vec4(vColour.rgb, vColour.a * (1.0 - r));
}
)";

// The smallest shadow caster: the radius of its bounding sphere in metres.
constexpr float kMinCaster = 0.4f;
// Nor what is lower than this (metres): roads, paint, ground plates, kerbs.
constexpr float kMinCasterHeight = 0.3f;
// The share of the map's side the flattened shadows reach from the focus.
constexpr float kPlanarShadowReach = 0.3f;

// Cars' built-in wheels, for their spin and the steering their turning shows.
constexpr float kBuiltInWheelRadius = 0.33f;
constexpr float kBuiltInWheelbase = 2.6f;

// The smallest a thing may look and still be drawn: its bounding sphere across, in pixels.
constexpr float kMinPixels = 1.5f;

float luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Solid shapes cast the sun's shadow; flat ones (the ground, roads, their paint) do not.
bool castsShadow(engine::RenderShape shape) {
    return shape != engine::RenderShape::Plane && shape != engine::RenderShape::Quad;
}

Color times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The inverse transpose of the model's upper 3x3 (column-major), for normals under
// non-uniform scale.
std::array<float, 9> normalMatrix(const Mat4& m) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-12f)
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float k = 1.0f / det;
    // inverse = adjugate / det and the adjugate is the cofactor matrix transposed, so the
    // inverse transpose is the cofactor matrix over det, here written column by column.
    return {A * k, D * k, G * k, B * k, E * k, H * k, C * k, F * k, I * k};
}

// The vertex layout of the bound vertex buffer: position, normal, uv (locations 0..2).
void meshAttributes() {
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
}

// A vertex array over a mesh's vertices and indices and a batch's instances, one instance a
// step: where the instances' attributes start is set per chunk as it is drawn.
GLuint instancedArray(GLuint meshVbo, GLuint meshIbo, GLuint instanceVbo) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    meshAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a : {3u, 4u, 5u}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return vao;
}

// The shapes with a far version: the round ones.
bool isRound(int shape) {
    const auto s = static_cast<engine::RenderShape>(shape);
    return s == engine::RenderShape::Cylinder || s == engine::RenderShape::Sphere || s == engine::RenderShape::Capsule;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (auto* meshes : {&meshes_, &farMeshes_})
        for (GpuMesh& m : *meshes) {
            if (m.vao)
                glDeleteVertexArrays(1, &m.vao);
            if (m.vbo)
                glDeleteBuffers(1, &m.vbo);
            if (m.ibo)
                glDeleteBuffers(1, &m.ibo);
        }
    if (spriteVao_)
        glDeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_)
        glDeleteBuffers(1, &spriteVbo_);
    for (auto& [serial, batch] : batches_) releaseBatch(batch);
    for (GLuint p : {plain_.id, instanced_.id, plainNight_.id, instancedNight_.id, depth_.id, instancedDepth_.id})
        if (p)
            glDeleteProgram(p);
    if (spriteProgram_)
        glDeleteProgram(spriteProgram_);
}

bool SceneRenderer::LitProgram::load(const char* defines, bool depthOnly, std::string* error) {
    const std::string fragment = depthOnly ? std::string(kDepthFragment) : std::string(Lighting::shaderChunk()) + kLitFragment;
    // Lit per vertex (VERTEX_LIT), the vertex code works the light out with the same shade()
    // and a pixel only takes its texture: a rasteriser on the CPU pays per pixel. Flat faces
    // under the sun and the sky light the same either way; what lights a spot (the headlamp,
    // the lamps) is blurred over large faces, whose ground the light pools light anyway.
    const bool vertexLit = std::string_view(defines).find("VERTEX_LIT") != std::string_view::npos;
    const std::string vertex = vertexLit ? std::string(Lighting::shaderChunk()) + kLitVertex : std::string(kLitVertex);
    id = linkProgram(vertex.c_str(), fragment.c_str(), error, defines);
    if (!id)
        return false;
    mvp = glGetUniformLocation(id, "uMvp");
    model = glGetUniformLocation(id, "uModel");
    normal = glGetUniformLocation(id, "uNormal");
    color = glGetUniformLocation(id, "uColor");
    eye = glGetUniformLocation(id, "uEye");
    cull = glGetUniformLocation(id, "uCull");
    sizeCut = glGetUniformLocation(id, "uSizeCut");
    scale = glGetUniformLocation(id, "uScale");
    metres = glGetUniformLocation(id, "uMetres");
    emissive = glGetUniformLocation(id, "uEmissive");
    part = glGetUniformLocation(id, "uPart");
    partNormal = glGetUniformLocation(id, "uPartNormal");
    partColor = glGetUniformLocation(id, "uPartColor");
    paint = glGetUniformLocation(id, "uPaint");
    tint = glGetUniformLocation(id, "uTint");
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, "uAlbedo"), 0);
    glUseProgram(0);
    return true;
}

bool SceneRenderer::init(std::string* error, ShadowMode shadows, bool lightPerVertex) {
    shadowMode_ = shadows;
    lightPerVertex_ = lightPerVertex;
    // The day programs (the sun, through its shadow map in ShadowMode::Map) and the night
    // ones (the moon, the headlamp and the nearest lamps), as the light picks them for a frame.
    const std::string perVertex = lightPerVertex ? "#define VERTEX_LIT 1\n" : "";
    const std::string night = perVertex + Lighting::kNightDefine;
    const std::string day = perVertex + (shadows == ShadowMode::Map ? "" : Lighting::kNoShadowDefine);
    if (!plain_.load(day.c_str(), false, error) || !instanced_.load(("#define INSTANCED 1\n" + day).c_str(), false, error) ||
        !plainNight_.load(night.c_str(), false, error) ||
        !instancedNight_.load(("#define INSTANCED 1\n" + night).c_str(), false, error) ||
        !depth_.load("#define DEPTH_ONLY 1\n", true, error) ||
        !instancedDepth_.load("#define INSTANCED 1\n#define DEPTH_ONLY 1\n", true, error) || !lighting_.init(error))
        return false;
    spriteProgram_ = linkProgram(kSpriteVertexShader, kSpriteFragment, error);
    if (!spriteProgram_)
        return false;
    uSpriteViewProj_ = glGetUniformLocation(spriteProgram_, "uViewProj");

    for (int k = 0; k < 12; ++k) {
        const int s = k % 6;
        const bool far = k >= 6;
        if (far && !isRound(s))
            continue;
        Mesh mesh = makeMesh(static_cast<engine::RenderShape>(s), far);
        GpuMesh& g = (far ? farMeshes_ : meshes_).at(static_cast<std::size_t>(s));
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        meshAttributes();
        g.count = static_cast<GLsizei>(mesh.indices.size());
    }
    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    spriteVertexLayout();
    glBindVertexArray(0);
    return true;
}

GLuint SceneRenderer::partVao(InstanceBatch& b, const GpuPart& part) {
    GLuint& vao = b.partVaos[&part];
    if (!vao)
        vao = instancedArray(part.vbo, part.ibo, b.vbo);
    return vao;
}

void SceneRenderer::releaseBatch(InstanceBatch& b) {
    for (auto& [part, vao] : b.partVaos)
        if (vao)
            glDeleteVertexArrays(1, &vao);
    b.partVaos.clear();
    if (b.vao)
        glDeleteVertexArrays(1, &b.vao);
    if (b.farVao)
        glDeleteVertexArrays(1, &b.farVao);
    b.farVao = 0;
    if (b.vbo)
        glDeleteBuffers(1, &b.vbo);
    b.vao = b.vbo = 0;
}

const SceneRenderer::GpuMesh& SceneRenderer::meshFor(int shape, bool far) const {
    const int s = std::clamp(shape, 0, 5);
    return (far && isRound(s) ? farMeshes_ : meshes_).at(static_cast<std::size_t>(s));
}

SceneRenderer::InstanceBatch& SceneRenderer::batchFor(engine::SceneryInstances& s) {
    InstanceBatch& b = batches_[engine::detail::serialOf(s)];
    b.frame = frame_;
    const int shape = std::clamp(static_cast<int>(s.shape), 0, 5);
    if (b.vao && b.version == s.version() && b.shape == shape)
        return b;
    releaseBatch(b);
    const InstanceBuffer packed = packInstances(s);
    b.version = s.version();
    b.shape = shape;
    b.chunks = packed.chunks;
    b.tallest = 0;
    for (const auto& in : s.drawn()) b.tallest = std::max(b.tallest, std::fabs(in.size.y));
    const GpuMesh& mesh = meshes_.at(static_cast<std::size_t>(shape));
    glGenBuffers(1, &b.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.data.size() * sizeof(float)), packed.data.data(),
                 GL_STATIC_DRAW);
    b.vao = instancedArray(mesh.vbo, mesh.ibo, b.vbo);
    if (isRound(shape)) {
        const GpuMesh& far = farMeshes_.at(static_cast<std::size_t>(shape));
        b.farVao = instancedArray(far.vbo, far.ibo, b.vbo);
    }
    return b;
}

TextureCache& SceneRenderer::texturesFor(engine::Engine& engine) {
    std::filesystem::path dir = engine.config().contentDir;
    if (!textures_ || texturesEngine_ != &engine || dir != texturesDir_) {
        // The batches' part arrays name the old cache's buffers.
        for (auto& [serial, batch] : batches_) releaseBatch(batch);
        batches_.clear();
        models_.reset();
        textures_ = std::make_unique<TextureCache>(dir / "textures", engine.log(), !lightPerVertex_);
        models_ = std::make_unique<ModelCache>(dir / "models", *textures_, engine.log());
        texturesEngine_ = &engine;
        texturesDir_ = std::move(dir);
        motions_.clear();
    }
    return *textures_;
}

// The front end's memory of a moving thing between frames: where it was and how far its
// parts have turned.
void SceneRenderer::queueModel(const engine::Renderer& r, const GpuModel& gm, const Item& box, bool seen, bool caster,
                               double now) {
    const engine::GameObject& g = r.gameObject();
    engine::Transform& t = g.transform();
    const bool animated = gm.hasAnimatedParts || gm.animate == "wheel";
    Motion* motion = nullptr;
    float speed = 0, yawRate = 0, travelled = 0;
    if (animated) {
        Motion& m = motions_[engine::detail::serialOf(r)];
        motion = &m;
        const Vector3 pos = t.position(), fwd = t.forward();
        const float dt = static_cast<float>(now - m.time);
        if (m.seen && dt > 1e-4f && dt < 0.5f) {
            travelled = Vector3::dot(pos - m.position, fwd);
            speed = travelled / dt;
            const float turn =
                std::atan2(Vector3::dot(Vector3::cross(m.forward, fwd), Vector3::up()), Vector3::dot(m.forward, fwd));
            yawRate = turn / dt;
        }
        if (!(std::isfinite(travelled) && std::isfinite(speed) && std::isfinite(yawRate)))
            travelled = speed = yawRate = 0;
        m.position = pos;
        m.forward = fwd;
        m.time = now;
        m.seen = true;
        m.frame = frame_;
    }
    Mat4 whole = box.model;
    // A wheel of a vehicle (its own object under the vehicle): spins by the vehicle's speed
    // about its axle (the shape's y) and, ahead of the axles' midpoint, turns with the steering.
    if (motion && gm.animate == "wheel") {
#ifdef BUSLINE_DESKTOP_HAS_VEHICLE
        engine::VehicleController* vehicle = nullptr;
        for (engine::Transform* p = t.parent(); p && !vehicle; p = p->parent())
            vehicle = p->gameObject().getComponent<engine::VehicleController>();
        if (vehicle) {
            const float dt = static_cast<float>(engine::time().deltaTime);
            const Vector3 scale = Vector3::scale(t.lossyScale(), r.size);
            const float radius = 0.25f * (std::fabs(scale.x) + std::fabs(scale.z));
            motion->spin = wheelSpin(motion->spin, vehicle->forwardSpeed() * dt, radius);
            const float z = vehicle->transform().inverseTransformPoint(t.position()).z;
            const bool front = vehicle->wheelbase > 0 && isFrontWheel(z, -vehicle->wheelbase, vehicle->wheelbase) && z > 0;
            const float steer = front ? vehicle->frontWheelAngle() : 0.0f;
            const Vector3 pos = t.position();
            const engine::Quaternion turned = engine::Quaternion::angleAxis(steer * engine::kRad2Deg, vehicle->transform().up()) *
                                              t.rotation() *
                                              engine::Quaternion::angleAxis(-motion->spin * engine::kRad2Deg, Vector3::up());
            whole = modelMatrix(pos, turned, scale);
        }
#endif
    }
    if (motion && gm.animate != "wheel") {
        motion->spin = wheelSpin(motion->spin, travelled, kBuiltInWheelRadius);
        motion->steer = steerFromTurn(yawRate, speed, kBuiltInWheelbase, 0.6f);
        motion->phase = walkPhase(motion->phase, travelled, 0.7f);
        if (const auto* animator = g.getComponent<engine::Animator>())
            motion->door = doorOpenAmount(animator->currentState(), animator->normalizedTime(), motion->door);
    }
    whole = whole * gm.fit;
    const bool lightsOn = lighting_.frame().lampsLit || lighting_.frame().headlamp;
    for (const GpuPart& part : gm.parts) {
        Mat4 placed = whole * part.pivot;
        if (motion && part.animate != engine::models::Animate::None)
            placed = placed * partMotion(part.animate, *motion, std::fabs(speed));
        Item it = box;
        it.vao = part.vao;
        it.count = part.count;
        it.model = placed;
        it.normal = normalMatrix(placed);
        Color c = part.base;
        const GpuTexture* tex = part.texture;
        float glow = box.surface.emissive;
        if (part.paint) {
            c = times(Color{box.color[0], box.color[1], box.color[2], box.color[3]}, part.base);
            if (box.surface.texture && box.surface.texture->uvMapped)
                tex = box.surface.texture;
        } else if (part.glass) {
            c = Color{0.08f, 0.1f, 0.13f, 1};
        }
        if (part.alwaysGlows || (part.lamp && lightsOn)) {
            glow = 1;
            if (part.lamp)
                c = part.lampRear ? Color{1, 0.1f, 0.08f, 1} : Color{1, 0.97f, 0.85f, 1};
        }
        it.color[0] = std::clamp(finiteOr(c.r, 1), 0.0f, 4.0f);
        it.color[1] = std::clamp(finiteOr(c.g, 1), 0.0f, 4.0f);
        it.color[2] = std::clamp(finiteOr(c.b, 1), 0.0f, 4.0f);
        it.color[3] = part.transparent() ? std::clamp(finiteOr(c.a, 1), 0.0f, 1.0f) * box.color[3] : box.color[3];
        // The model's own UVs, whatever the texture's mapping on shapes.
        it.surface = {tex, {1, 1, 1}, glow, true};
        const bool seeThrough = it.color[3] < 0.999f;
        if (caster && !seeThrough)
            casters_.push_back(it);
        if (seen)
            (seeThrough ? transparent_ : opaque_).push_back(it);
    }
}

Mat4 SceneRenderer::partMotion(engine::models::Animate animate, const Motion& m, float speed) {
    using engine::models::Animate;
    const Vector3 pivot{};
    auto turn = [&](float radians, const Vector3& axis) {
        return modelMatrix(pivot, engine::Quaternion::angleAxis(radians * engine::kRad2Deg, axis), {1, 1, 1});
    };
    const float swing = limbSwing(m.phase, speed);
    switch (animate) {
        case Animate::Wheel:
            return turn(m.spin, Vector3::right());
        case Animate::Steer:
            return turn(m.steer, Vector3::up()) * turn(m.spin, Vector3::right());
        case Animate::Door:
            return turn(m.door * 1.4f, Vector3::up());
        case Animate::LegL:
            return turn(swing, Vector3::right());
        case Animate::LegR:
            return turn(-swing, Vector3::right());
        case Animate::ArmL:
            return turn(-swing, Vector3::right());
        case Animate::ArmR:
            return turn(swing, Vector3::right());
        case Animate::None:
            break;
    }
    return {};
}

void SceneRenderer::bindSurface(const LitProgram& p, const Surface& s) {
    const GpuTexture* t = s.texture ? s.texture : &textures_->white();
    if (t->id != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, t->id);
        boundTexture_ = t->id;
    }
    const bool boxMapped = s.texture && !s.texture->uvMapped && !s.meshUvs;
    glUniform2f(p.metres, boxMapped ? t->metres[0] : 0.0f, boxMapped ? t->metres[1] : 0.0f);
    glUniform3f(p.scale, s.uvScale.x, s.uvScale.y, s.uvScale.z);
    glUniform1f(p.emissive, s.emissive);
}

void SceneRenderer::draw(engine::Engine& engine, int width, int height) {
    TextureCache& textures = texturesFor(engine);
    boundTexture_ = 0;
    glActiveTexture(GL_TEXTURE0);
    stats_ = {};
    ++frame_;
    opaqueChunks_.clear();
    transparentChunks_.clear();
    shadowChunks_.clear();
    opaque_.clear();
    transparent_.clear();
    casters_.clear();
    lamps_.clear();
    glViewport(0, 0, width, height);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    stats_.hasCamera = true;

    engine::Transform& ct = cam->transform();
    const Vector3 eye = ct.position();
    const engine::Quaternion rot = ct.rotation();
    const float farPlane = std::max(finiteOr(cam->farClipPlane, 1000), 0.1f);
    const float nearPlane = std::clamp(finiteOr(cam->nearClipPlane, 0.3f), 0.01f, farPlane * 0.5f);
    const Mat4 view = viewMatrix(eye, rot);
    const Mat4 proj =
        perspective(cam->fieldOfView, static_cast<float>(width) / static_cast<float>(std::max(height, 1)), nearPlane, farPlane);
    const Mat4 viewProj = proj * view;
    const Vector3 camFwd = rot * Vector3::forward();
    std::array<float, 32> layerCull{};
    {
        auto v = cam->layerCullDistances();
        for (std::size_t i = 0; i < layerCull.size() && i < v.size(); ++i) layerCull.at(i) = v.at(i);
    }
    const float halfFovY = std::clamp(finiteOr(cam->fieldOfView, 60), 1.0f, 179.0f) * 0.5f * engine::kDeg2Rad;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float tanY = std::tan(halfFovY), tanX = tanY * aspect;
    // How many pixels a metre spans one metre from the eye; a thing whose sphere spans
    // less than kMinPixels across is not drawn (small things leave the picture sooner).
    const float pixelsPerMetre = static_cast<float>(std::max(height, 1)) / (2.0f * tanY);

    // The sun's shadows are drawn around the player's bus (else the eye): what stands
    // within reach of it casts.
    Vector3 focus = eye;
#ifdef BUSLINE_DESKTOP_HAS_VEHICLE
    if (engine::VehicleController* bus = engine::VehicleController::activePlayerVehicle())
        focus = bus->transform().position();
#endif
    if (!std::isfinite(focus.x + focus.y + focus.z))
        focus = eye;
    // The map covers a square kShadowMetres across round the focus: what stands farther
    // casts nothing into it, nor does what is too small to leave a shadow worth a draw.
    // Flattened shadows are drawn in the picture itself, where a far one is small: they
    // reach less far than the map.
    const float shadowReach = Lighting::kShadowMetres * (shadowMode_ == ShadowMode::Planar ? kPlanarShadowReach : 0.5f);
    auto nearFocus = [&](const Vector3& centre, float radius) {
        const float dx = centre.x - focus.x, dz = centre.z - focus.z;
        return radius >= kMinCaster && std::sqrt(dx * dx + dz * dz) - radius < shadowReach;
    };

    const Vector3 camRight = rot * Vector3::right(), camUp = rot * Vector3::up();
    // Whether a sphere may reach into the picture, and how far ahead of the eye it is.
    auto inView = [&](const Vector3& centre, float radius, float& depth) {
        const Vector3 rel = centre - eye;
        depth = Vector3::dot(rel, camFwd);
        const float x = Vector3::dot(rel, camRight);
        const float y = Vector3::dot(rel, camUp);
        return !(depth < -radius || std::fabs(x) > depth * tanX + radius * 1.5f || std::fabs(y) > depth * tanY + radius * 1.5f);
    };
    // The chunks of a component's instances that may be seen (or cast a shadow seen); the
    // rest cost nothing.
    auto queueChunks = [&](engine::SceneryInstances& si, engine::GameObject& g) {
        engine::Transform& t = g.transform();
        const Vector3 pos = t.position(), scale = t.lossyScale();
        if (!std::isfinite(pos.x + pos.y + pos.z + scale.x + scale.y + scale.z))
            return;
        InstanceBatch& batch = batchFor(si);
        const GpuModel* gm = si.model.empty() ? nullptr : models_->get(si.model);
        const float grow = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        const float cull = cullDistance(layerCull, g.layer, farPlane);
        const Mat4 model = modelMatrix(pos, t.rotation(), scale);
        const std::array<float, 9> normal = normalMatrix(model);
        const float sizeCut = grow * pixelsPerMetre / kMinPixels;
        const Surface surface{si.texture.empty() ? nullptr : textures.get(si.texture), scale, si.emissive ? 1.0f : 0.0f};
        // Flat things (roads, paint, ground, kerbs) cast nothing worth drawing, as renderers.
        const bool casts = castsShadow(si.shape) && batch.tallest * std::fabs(scale.y) >= kMinCasterHeight;
        for (const InstanceChunk& chunk : batch.chunks) {
            const Vector3 centre = t.transformPoint(chunk.centre);
            const float radius = chunk.radius * grow;
            float depth = 0;
            const float away = (centre - eye).magnitude();
            const ChunkDraw d{&batch,  &chunk, model,   normal,           cull,
                              sizeCut, 0,      surface, lodFor(gm, away), !gm && batch.farVao && away - radius > kFarShapeMetres};
            // What the cull distance hides casts no shadow either.
            if (away - radius > cull)
                continue;
            if (casts && !chunk.transparent && nearFocus(centre, radius)) {
                shadowChunks_.push_back(d);
                // A shadow shows the outline only: the far model draws it as well.
                if (gm && gm->lod)
                    shadowChunks_.back().drawnModel = gm->lod;
            }
            if (!inView(centre, radius, depth))
                continue;
            (chunk.transparent ? transparentChunks_ : opaqueChunks_).push_back(d);
            (chunk.transparent ? transparentChunks_ : opaqueChunks_).back().depth = depth;
        }
    };

    // The engine keeps the live renderers and scenery apart: the walk meets only what is
    // drawn, not every object (the instances' colliders among them).
    for (engine::SceneryInstances& si : engine.live<engine::SceneryInstances>()) {
        if (si.drawn().empty())
            continue;
        queueChunks(si, si.gameObject());
        appendLamps(si, lamps_);
    }
    for (engine::Renderer& rr : engine.live<engine::Renderer>()) {
        engine::Renderer* r = &rr;
        engine::GameObject& g = r->gameObject();
        engine::Transform& t = g.transform();
        const Vector3 pos = t.position();
        const Vector3 scale = Vector3::scale(t.lossyScale(), r->size);
        if (!std::isfinite(pos.x + pos.y + pos.z + scale.x + scale.y + scale.z)) {
            ++stats_.culled;
            continue;
        }
        const Vector3 rel = pos - eye;
        const float dist = rel.magnitude();
        const float radius = 0.5f * scale.magnitude();
        // A caster is a solid thing standing up (not the ground, a road or its paint).
        // Distance culling is by the object's centre, as the game's cull distances are
        // meant (what they hide casts no shadow either); the view test keeps anything that
        // may reach into the picture.
        const bool kept = dist <= cullDistance(layerCull, g.layer, farPlane);
        const bool caster = kept && castsShadow(r->shape) && std::fabs(scale.y) >= kMinCasterHeight && nearFocus(pos, radius);
        float z = 0;
        const bool seen = kept && inView(pos, radius, z) && 2.0f * radius * pixelsPerMetre >= kMinPixels * dist;
        if (!seen && !caster) {
            ++stats_.culled;
            continue;
        }
        // The renderer's own texture, else its material's when the content has that image;
        // a texture with no image stands in with its colour.
        Color col = r->color;
        const GpuTexture* texture = r->texture.empty() ? nullptr : textures.get(r->texture);
        if (const engine::Material* m = r->drawnMaterial()) {
            col = times(col, m->color);
            if (m->mainTexture && !texture && textures.knows(m->mainTexture->name))
                texture = textures.get(m->mainTexture->name);
            if (m->mainTexture && !texture)
                col = times(col, m->mainTexture->color);
        }
        Item item;
        const GpuMesh& shapeMesh = meshFor(static_cast<int>(r->shape), dist - radius > kFarShapeMetres);
        item.vao = shapeMesh.vao;
        item.count = shapeMesh.count;
        item.model = modelMatrix(pos, t.rotation(), scale);
        item.normal = normalMatrix(item.model);
        item.color[0] = std::clamp(finiteOr(col.r, 1), 0.0f, 4.0f);
        item.color[1] = std::clamp(finiteOr(col.g, 1), 0.0f, 4.0f);
        item.color[2] = std::clamp(finiteOr(col.b, 1), 0.0f, 4.0f);
        item.color[3] = std::clamp(finiteOr(col.a, 1), 0.0f, 1.0f);
        item.depth = z;
        item.surface = {texture, scale, r->emissive ? 1.0f : 0.0f};
        if (item.color[3] <= 0.001f)
            continue;
        // A model in place of the shape, fitted to the same box; none: the shape.
        if (const GpuModel* gm = r->model.empty() ? nullptr : models_->get(r->model)) {
            queueModel(*r, *lodFor(gm, dist), item, seen, caster && item.color[3] >= 0.999f, engine.time().time);
            continue;
        }
        if (caster && item.color[3] >= 0.999f)
            casters_.push_back(item);
        if (seen)
            (item.color[3] < 0.999f ? transparent_ : opaque_).push_back(item);
        else
            ++stats_.culled;
    }
    // What moved and is gone is forgotten now and then.
    if (frame_ % 300 == 0)
        std::erase_if(motions_, [&](const auto& entry) { return entry.second.frame + 300 < frame_; });
    // Components gone from the scene (or out of it this frame) give their buffers back.
    for (auto it = batches_.begin(); it != batches_.end();)
        if (it->second.frame != frame_) {
            releaseBatch(it->second);
            it = batches_.erase(it);
        } else {
            ++it;
        }

    lighting_.prepare(engine, *cam, eye, farPlane, lamps_);
    glDisable(GL_CULL_FACE);
    if (shadowMode_ == ShadowMode::Map && lighting_.beginShadowPass(focus)) {
        drawShadowCasters(lighting_.shadowViewProj(), focus);
        lighting_.endShadowPass(width, height);
    }
    glViewport(0, 0, width, height);
    const Color fog = lighting_.frame().fogColour;
    glClearColor(fog.r, fog.g, fog.b, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    // The light, the eye and the fog, the same for every program of the frame.
    const bool night = lighting_.nightVariant();
    const LitProgram* prog = night ? &plainNight_ : &plain_;
    const LitProgram* instanced = night ? &instancedNight_ : &instanced_;
    for (const LitProgram* p : {instanced, prog}) {
        glUseProgram(p->id);
        lighting_.bind(p->id);
        if (p == instanced)
            glUniform3f(p->eye, eye.x, eye.y, eye.z);
    }
    glActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    auto drawItem = [&](const Item& it) {
        Mat4 mvp = viewProj * it.model;
        glUniformMatrix4fv(prog->mvp, 1, GL_FALSE, mvp.m.data());
        glUniformMatrix4fv(prog->model, 1, GL_FALSE, it.model.m.data());
        glUniformMatrix3fv(prog->normal, 1, GL_FALSE, it.normal.data());
        glUniform4fv(prog->color, 1, it.color);
        bindSurface(*prog, it.surface);
        glBindVertexArray(it.vao);
        glDrawElements(GL_TRIANGLES, it.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += it.count / 3;
    };
    // Near to far, so the depth test throws away what is hidden before shading it.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (const Item& it : opaque_) drawItem(it);
    std::sort(opaqueChunks_.begin(), opaqueChunks_.end(),
              [](const ChunkDraw& a, const ChunkDraw& b) { return a.depth < b.depth; });
    drawChunks(*instanced, opaqueChunks_, viewProj, true);
    if (shadowMode_ == ShadowMode::Planar && lighting_.frame().shadows)
        drawPlanarShadows(viewProj, focus);
    // The sky after the opaque geometry: it shades only the pixels left open.
    lighting_.drawSky(view, proj);
    lighting_.drawLightPools(viewProj);
    boundTexture_ = 0;
    if (!transparent_.empty() || !transparentChunks_.empty()) {
        std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
        std::sort(transparentChunks_.begin(), transparentChunks_.end(),
                  [](const ChunkDraw& a, const ChunkDraw& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(prog->id);
        for (const Item& it : transparent_) drawItem(it);
        // See-through instances after the see-through renderers, far chunks first.
        drawChunks(*instanced, transparentChunks_, viewProj, true);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    stats_.drawn = static_cast<int>(opaque_.size() + transparent_.size());

    drawParticles(engine, viewProj, camRight, camUp, eye, farPlane);
    lighting_.drawGlows(viewProj, camRight, camUp);
    stats_.drawCalls += lighting_.drawCalls();
    stats_.triangles += lighting_.triangles();
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

// One instanced draw per chunk, its instances' attributes starting at the chunk's first.
void SceneRenderer::drawChunks(const LitProgram& p, const std::vector<ChunkDraw>& chunks, const Mat4& viewProj, bool lit) {
    if (chunks.empty())
        return;
    glUseProgram(p.id);
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    for (const ChunkDraw& d : chunks) {
        const GpuMesh& mesh = meshFor(d.batch->shape, d.far);
        const Mat4 mvp = viewProj * d.model;
        glUniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.m.data());
        glUniformMatrix4fv(p.model, 1, GL_FALSE, d.model.m.data());
        glUniform1f(p.cull, d.cull);
        glUniform1f(p.sizeCut, d.sizeCut);
        if (lit)
            glUniformMatrix3fv(p.normal, 1, GL_FALSE, d.normal.data());
        auto at = [&](std::size_t k) { return reinterpret_cast<void*>((d.chunk->first * kInstanceFloats + k) * sizeof(float)); };
        // One instanced draw of the chunk: the shape, or each part of the model.
        auto drawOne = [&](GLuint vao, GLsizei count) {
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, d.batch->vbo);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(0));
            glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, at(4));
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(7));
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(d.chunk->count));
            const std::int64_t triangles = static_cast<std::int64_t>(count / 3) * d.chunk->count;
            if (lit) {
                ++stats_.drawCalls;
                stats_.triangles += triangles;
            } else {
                ++stats_.shadowDraws;
                stats_.shadowTriangles += triangles;
            }
        };
        if (lit)
            stats_.instances += static_cast<int>(d.chunk->count);
        if (!d.drawnModel) {
            const Mat4 identity;
            const std::array<float, 9> same{1, 0, 0, 0, 1, 0, 0, 0, 1};
            glUniformMatrix4fv(p.part, 1, GL_FALSE, identity.m.data());
            glUniformMatrix3fv(p.partNormal, 1, GL_FALSE, same.data());
            glUniform4f(p.partColor, 1, 1, 1, 1);
            glUniform1f(p.paint, 1);
            if (lit)
                bindSurface(p, d.surface);
            drawOne(d.far ? d.batch->farVao : d.batch->vao, mesh.count);
            continue;
        }
        const bool lampsOn = lighting_.frame().lampsLit;
        for (const GpuPart& part : d.drawnModel->parts) {
            if (part.transparent() != d.chunk->transparent && lit)
                continue;
            const Mat4 placed = d.drawnModel->fit * part.pivot;
            glUniformMatrix4fv(p.part, 1, GL_FALSE, placed.m.data());
            glUniformMatrix3fv(p.partNormal, 1, GL_FALSE, normalMatrix(placed).data());
            Color c = part.glass ? Color{0.08f, 0.1f, 0.13f, 1} : part.base;
            const bool glows = part.alwaysGlows || (part.lamp && lampsOn);
            if (part.lamp && glows)
                c = part.lampRear ? Color{1, 0.1f, 0.08f, 1} : Color{1, 0.92f, 0.7f, 1};
            glUniform4f(p.partColor, c.r, c.g, c.b, c.a);
            glUniform1f(p.paint, part.paint ? 1.0f : 0.0f);
            if (lit) {
                const GpuTexture* tex = part.paint && d.surface.texture ? d.surface.texture : part.texture;
                bindSurface(p, {tex, {1, 1, 1}, glows ? 1.0f : d.surface.emissive, true});
            }
            drawOne(partVao(*d.batch, part), part.count);
        }
    }
}

// The shadow casters near the focus into the sun's depth map, with the depth-only
// variants of the same vertex code.
void SceneRenderer::drawShadowCasters(const Mat4& shadowViewProj, const Vector3& focus) {
    glUseProgram(depth_.id);
    for (const Item& it : casters_) {
        const Mat4 mvp = shadowViewProj * it.model;
        glUniformMatrix4fv(depth_.mvp, 1, GL_FALSE, mvp.m.data());
        glBindVertexArray(it.vao);
        glDrawElements(GL_TRIANGLES, it.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowDraws;
        stats_.shadowTriangles += it.count / 3;
    }
    if (!shadowChunks_.empty()) {
        glUseProgram(instancedDepth_.id);
        glUniform3f(instancedDepth_.eye, focus.x, focus.y, focus.z);
        // Every instance within the map's reach casts, however small it looks.
        for (ChunkDraw& d : shadowChunks_) {
            d.cull = Lighting::kShadowMetres;
            d.sizeCut = 1e9f;
        }
        drawChunks(instancedDepth_, shadowChunks_, shadowViewProj, false);
    }
}

void SceneRenderer::drawPlanarShadows(const Mat4& viewProj, const Vector3& focus) {
    const FrameLight& f = lighting_.frame();
    const Vector3 l = f.sunDir;
    if (!(l.y < -0.05f))
        return;
    // A point goes along the sunlight down (or up) to the plane y = h.
    const float h = kShadowPlaneY, kx = -l.x / l.y, kz = -l.z / l.y;
    Mat4 flatten;
    flatten.at(0, 1) = kx;
    flatten.at(0, 3) = -kx * h;
    flatten.at(1, 1) = 0;
    flatten.at(1, 3) = h;
    flatten.at(2, 1) = kz;
    flatten.at(2, 3) = -kz * h;
    // In the shade the ground keeps its sky light and loses the sun's: the tint takes away
    // the sun's share of what lights an upward face.
    const float sky = luminance(f.skyAmbient);
    const float sun = luminance(f.sun) * std::max(-l.y, 0.0f);
    const float share = sky + sun > 0.001f ? std::clamp(sun / (sky + sun), 0.0f, 0.85f) : 0.0f;
    if (share <= 0.01f)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    for (const LitProgram* p : {&depth_, &instancedDepth_}) {
        glUseProgram(p->id);
        glUniform4f(p->tint, 0, 0, 0, share);
    }
    drawShadowCasters(viewProj * flatten, focus);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::drawParticles(engine::Engine& engine, const Mat4& viewProj, const Vector3& right, const Vector3& up,
                                  const Vector3& eye, float farPlane) {
    constexpr std::size_t kMaxSprites = 20000;
    spriteData_.clear();
    std::size_t count = 0;
    const Color ambient = engine::RenderSettings::ambientLight;
    const float light = std::clamp(0.35f + luminance(ambient) * 3.0f, 0.3f, 1.0f);
    for (const engine::ParticleSystem& system : engine.live<engine::ParticleSystem>()) {
        const engine::ParticleSystem* ps = &system;
        const float size = std::clamp(finiteOr(ps->startSize, 1), 0.01f, 50.0f) * 0.5f;
        const Color base = ps->startColor;
        for (const auto& p : ps->particles()) {
            if (count >= kMaxSprites)
                break;
            if (!std::isfinite(p.position.x + p.position.y + p.position.z))
                continue;
            if (Vector3::distance(p.position, eye) > farPlane)
                continue;
            float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            float alpha = std::clamp(finiteOr(base.a, 1), 0.0f, 1.0f) * (1.0f - life);
            const Vector3 corners[4] = {p.position + (-right - up) * size, p.position + (right - up) * size,
                                        p.position + (right + up) * size, p.position + (-right + up) * size};
            const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vector3& v = corners[k];
                spriteData_.insert(spriteData_.end(),
                                   {v.x, v.y, v.z, uv[k][0], uv[k][1], base.r * light, base.g * light, base.b * light, alpha});
            }
            ++count;
        }
        if (count >= kMaxSprites)
            break;
    }
    stats_.particles = static_cast<int>(count);
    if (count == 0)
        return;
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(uSpriteViewProj_, 1, GL_FALSE, viewProj.m.data());
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteData_.size() * sizeof(float)), spriteData_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count * 6));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<std::int64_t>(count) * 2;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace app::desktop
