#pragma once

#include <string_view>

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
    // linear filtering and leaves the window's framebuffer bound.
    void present(int width, int height) const;

private:
    void release();
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace app::desktop
