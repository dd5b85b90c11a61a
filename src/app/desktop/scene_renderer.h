#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

#include "app/desktop/gl.h"
#include "app/desktop/view_math.h"

// Draws the 3D scene from the main camera: every live renderer as its primitive shape, lit
// by the scene's ambient light and a sun that fades with it, culled by the far plane and
// the per-layer distances, and the particles as soft round sprites.
namespace app::desktop {

struct SceneStats {
    int drawn = 0;      // renderers drawn
    int culled = 0;     // renderers skipped by distance or view
    int particles = 0;  // particles drawn
    std::int64_t drawCalls = 0;
    std::int64_t triangles = 0;
    bool hasCamera = false;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current OpenGL 3.3 context. False (with `error`) when the shaders fail.
    bool init(std::string* error);
    // Clears the window and draws the scene into a `width` x `height` viewport.
    void draw(engine::Engine& engine, int width, int height);
    const SceneStats& stats() const { return stats_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct Item {
        int shape = 0;
        Mat4 model;
        std::array<float, 9> normal{};
        float color[4];
        float depth = 0;
    };
    void drawParticles(engine::Engine& engine, const Mat4& viewProj, const engine::Vector3& right, const engine::Vector3& up,
                       const engine::Vector3& eye, float farPlane);

    struct LitProgram {
        GLuint id = 0;
        GLint mvp = -1, model = -1, normal = -1, color = -1, ambient = -1, sunDir = -1, sunColor = -1, eye = -1, fogColor = -1,
              fog = -1, lamp = -1, lampDir = -1, lampColor = -1;
        bool load(const char* defines, std::string* error);
    };
    LitProgram plain_, lamp_;  // without and with the headlamp
    GLuint spriteProgram_ = 0;
    GLint uSpriteViewProj_ = -1;
    std::array<GpuMesh, 6> meshes_{};
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    std::vector<float> spriteData_;
    std::vector<Item> opaque_, transparent_;
    SceneStats stats_;
};

}  // namespace app::desktop
