#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/components/renderer.h"
#include "platform/components/scenery_instances.h"
#include "platform/core/engine.h"

#include "app/desktop/gl.h"
#include "app/desktop/lighting.h"
#include "app/desktop/meshes.h"
#include "app/desktop/model_cache.h"
#include "app/desktop/texture_cache.h"
#include "app/desktop/view_math.h"

// Draws the 3D scene from the main camera: every live renderer as its primitive shape, lit
// by the scene's ambient light and a sun that fades with it, culled by the far plane and
// the per-layer distances, and the particles as soft round sprites. Scenery instances are
// uploaded once per component (again only when they change) and drawn by chunks of ground,
// one instanced draw each; an instance is culled by the distance of its own centre.
namespace app::desktop {

struct SceneStats {
    int drawn = 0;               // renderers drawn
    int culled = 0;              // renderers skipped by distance or view
    int particles = 0;           // particles drawn
    int instances = 0;           // scenery instances sent to be drawn (the chunks in view)
    std::int64_t drawCalls = 0;  // into the picture (the light's sky, pools and glows too)
    std::int64_t triangles = 0;
    std::int64_t shadowDraws = 0;  // into the sun's shadow map
    std::int64_t shadowTriangles = 0;
    bool hasCamera = false;
};

// How the sun's shadows are made. Map: a shadow map the lit programs sample on every pixel
// (shadows on everything). Planar: the casters flattened onto the ground along the sunlight
// and darkening it once each pixel (shadows on the ground only), which costs only where
// shadows fall: for a rasteriser that shades every pixel on the CPU.
enum class ShadowMode { Map, Planar };

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current OpenGL 3.3 context. False (with `error`) when the shaders fail.
    // `lightPerVertex`: the light worked out at the corners, a pixel only takes its texture.
    bool init(std::string* error, ShadowMode shadows = ShadowMode::Map, bool lightPerVertex = false);
    // Clears the window and draws the scene into a `width` x `height` viewport.
    void draw(engine::Engine& engine, int width, int height);
    const SceneStats& stats() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    // How a draw is coloured beyond its colour: the texture (the white one when none), the
    // size the box mapping measures in, and whether it glows.
    struct Surface {
        const GpuTexture* texture = nullptr;
        engine::Vector3 uvScale{1, 1, 1};
        float emissive = 0;
        bool meshUvs = false;  // a model's part: its own UVs whatever the texture's mapping
    };
    struct Item {
        GLuint vao = 0;  // a shape's or a model part's vertex array
        GLsizei count = 0;
        Mat4 model;
        std::array<float, 9> normal{};
        float color[4];
        float depth = 0;
        Surface surface;
    };
    // One component's instances on the GPU.
    struct InstanceBatch {
        std::uint64_t version = 0;
        int shape = -1;
        GLuint vao = 0, vbo = 0;
        GLuint farVao = 0;  // the far version of a round shape over the same instances
        std::vector<InstanceChunk> chunks;
        float tallest = 0;        // the greatest height of an instance (before the object's scale)
        std::uint64_t frame = 0;  // the last frame it was drawn in
        // A model's parts over the same instances, one vertex array each (made on first use).
        std::unordered_map<const GpuPart*, GLuint> partVaos;
    };
    // A chunk to draw this frame.
    struct ChunkDraw {
        InstanceBatch* batch;
        const InstanceChunk* chunk;
        Mat4 model;
        std::array<float, 9> normal;
        float cull;
        float sizeCut;
        float depth;
        Surface surface;
        const GpuModel* drawnModel = nullptr;  // drawn per instance in place of the shape
        bool far = false;                      // the shape's far version
    };
    InstanceBatch& batchFor(engine::SceneryInstances& s);
    GLuint partVao(InstanceBatch& b, const GpuPart& part);
    // The content's textures, made on the first frame of an engine (and again for another).
    TextureCache& texturesFor(engine::Engine& engine);
    // A moving model's state between frames (by its renderer).
    struct Motion {
        engine::Vector3 position, forward;
        double time = 0;
        bool seen = false;
        std::uint64_t frame = 0;
        float spin = 0, steer = 0, phase = 0, door = 0;
    };
    // The parts of a model drawn for a renderer (`box`: the renderer as its shape would be drawn).
    void queueModel(const engine::Renderer& r, const GpuModel& gm, const Item& box, bool seen, bool caster, double now);
    static Mat4 partMotion(engine::models::Animate animate, const Motion& m, float speed);

    void releaseBatch(InstanceBatch& b);
    void drawParticles(engine::Engine& engine, const Mat4& viewProj, const engine::Vector3& right, const engine::Vector3& up,
                       const engine::Vector3& eye, float farPlane);

    struct LitProgram {
        GLuint id = 0;
        GLint mvp = -1, model = -1, normal = -1, color = -1, eye = -1, cull = -1, sizeCut = -1, scale = -1, metres = -1,
              emissive = -1, part = -1, partNormal = -1, partColor = -1, paint = -1, tint = -1;
        bool load(const char* defines, bool depthOnly, std::string* error);
    };
    // Binds a surface's texture and sets its uniforms on the program in use.
    void bindSurface(const LitProgram& p, const Surface& s);
    void drawChunks(const LitProgram& p, const std::vector<ChunkDraw>& chunks, const Mat4& viewProj, bool lit);
    // The shadow casters flattened onto the ground along the sunlight, each pixel darkened
    // once (the stencil counts), by day in ShadowMode::Planar.
    void drawPlanarShadows(const Mat4& viewProj, const engine::Vector3& focus);
    ShadowMode shadowMode_ = ShadowMode::Map;
    // Lit per vertex, and textures sampled from their nearest mipmap level: the lean path
    // for a rasteriser on the CPU.
    bool lightPerVertex_ = false;
    void drawShadowCasters(const Mat4& shadowViewProj, const engine::Vector3& focus);
    LitProgram plain_, instanced_;            // shapes and scenery instances
    LitProgram plainNight_, instancedNight_;  // the same at night: the moon, the headlamp, the lamps
    LitProgram depth_, instancedDepth_;       // the same into the sun's shadow map
    Lighting lighting_;
    GLuint spriteProgram_ = 0;
    GLint uSpriteViewProj_ = -1;
    std::array<GpuMesh, 6> meshes_{};
    std::array<GpuMesh, 6> farMeshes_{};  // the round shapes' far versions (the others: none)
    const GpuMesh& meshFor(int shape, bool far) const;
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    std::vector<float> spriteData_;
    std::vector<Item> opaque_, transparent_;
    std::unordered_map<std::uint64_t, InstanceBatch> batches_;  // by the component's serial
    std::vector<ChunkDraw> opaqueChunks_, transparentChunks_, shadowChunks_;
    std::vector<Item> casters_;
    std::vector<SceneLamp> lamps_;
    std::uint64_t frame_ = 0;
    SceneStats stats_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<ModelCache> models_;
    std::unordered_map<std::uint64_t, Motion> motions_;
    const engine::Engine* texturesEngine_ = nullptr;
    std::filesystem::path texturesDir_;
    GLuint boundTexture_ = 0;
};

}  // namespace app::desktop
