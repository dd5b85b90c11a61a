#pragma once

#include <string_view>

#include "platform/core/math.h"

#include "app/desktop/gl.h"

// The 3D view drawn at fewer pixels than the window and stretched onto it, for drivers
// that shade every pixel on the CPU: the user interface is drawn after it at the window's
// full size, so text and buttons stay sharp.
namespace app::desktop {

// A software rasteriser's share of the window's width (and height) the 3D view is drawn at.
inline constexpr float kSoftwareSceneScale = 0.6f;

// Whether `glRenderer` (the driver's GL_RENDERER) names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);

// The scale to draw the 3D view at: `asked` when it is above 0 (kept within 0.25..1), else
// kSoftwareSceneScale when `glRenderer` (the driver's GL_RENDERER) names a rasteriser that
// runs on the CPU, else 1.
float sceneScaleFor(std::string_view glRenderer, float asked);

// One colour laid over the whole 3D view: each pixel becomes `keep` of itself plus `add`.
// The user interface folds its full-window dimmers into this (see UiLayer::draw), so that
// a dimmed menu costs no second pass over every pixel of the window.
struct SceneTint {
    float keep = 1;
    engine::Vector3 add{0, 0, 0};
    bool identity() const { return keep == 1 && add.x == 0 && add.y == 0 && add.z == 0; }
    // Lays `colour` at `alpha` over what the tint already gives.
    void over(const engine::Color& colour, float alpha);
};

// An offscreen colour and depth-and-stencil target the 3D view is drawn into, resized as asked.
class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Makes the target `width` x `height` (on first use or when it changed) and binds it
    // for drawing. False (nothing bound) when the driver refuses the framebuffer.
    bool bind(int width, int height);
    // Stretches what was drawn onto the window's framebuffer (`width` x `height`) with
    // linear filtering, through `tint`, and leaves the window's framebuffer bound.
    void present(int width, int height, const SceneTint& tint = {});

private:
    void release();
    bool presentTinted(int width, int height, const SceneTint& tint);
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    GLuint tintProgram_ = 0, tintVao_ = 0;
    GLint keepAt_ = -1, addAt_ = -1;
    bool tintFailed_ = false;
    int width_ = 0, height_ = 0;
};

}  // namespace app::desktop
