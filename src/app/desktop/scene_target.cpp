/*
 * Draws the 3D view into an offscreen framebuffer and stretches the result onto the window, by a
 * plain blit or, when a tint is set, through a small shader that scales and shifts each pixel's
 * colour. A caller picks a scale with sceneScaleFor, calls bind before drawing the scene and
 * present after it. The framebuffer lasts until the size changes, while the tint program is built
 * on first need and kept until destruction. The GL calls, the destructor's too, need the context
 * current.
 */
#include "app/desktop/scene_target.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "app/desktop/gl_program.h"

namespace app::desktop {

namespace {

// One triangle over the whole window, its corners from the vertex's number.
const char* kPresentVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uKeep;
uniform vec3 uAdd;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uScene, vUv).rgb * uKeep + uAdd, 1.0);
}
)";

}  // namespace

// Composes a layer on top of the earlier ones, so the order of calls matters. From the identity,
// black at 0.5 gives keep 0.5 and add 0; white at 0.5 after it gives keep 0.25 and add 0.5.
void SceneTint::over(const engine::Color& colour, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    keep *= 1 - a;
    add = {add.x * (1 - a) + colour.r * a, add.y * (1 - a) + colour.g * a, add.z * (1 - a) + colour.b * a};
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string name(glRenderer);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe", "swrast", "swiftshader"};
    return std::any_of(software.begin(), software.end(), [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

float sceneScaleFor(std::string_view glRenderer, float asked) {
    // NaN, infinity, zero and negatives fall through to the driver's default; 0.1 is raised to
    // 0.25 and 2 lowered to 1.
    if (std::isfinite(asked) && asked > 0)
        return std::clamp(asked, 0.25f, 1.0f);
    return isSoftwareRasteriser(glRenderer) ? kSoftwareSceneScale : 1.0f;
}

SceneTarget::~SceneTarget() {
    release();
    if (tintProgram_)
        glDeleteProgram(tintProgram_);
    if (tintVao_)
        glDeleteVertexArrays(1, &tintVao_);
}

void SceneTarget::release() {
    if (fbo_)
        glDeleteFramebuffers(1, &fbo_);
    if (colour_)
        glDeleteTextures(1, &colour_);
    if (depth_)
        glDeleteRenderbuffers(1, &depth_);
    // Zeroed names make the next bind build afresh and a second release do nothing.
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool SceneTarget::bind(int width, int height) {
    // A window shrunk to nothing still gets a 1 x 1 target, since a zero-sized attachment would
    // leave the framebuffer incomplete.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!fbo_ || width != width_ || height != height_) {
        release();
        glGenFramebuffers(1, &fbo_);
        // Colour in a texture, so that a tinted present can sample it.
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            release();
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void SceneTarget::present(int width, int height, const SceneTint& tint) {
    if (!tint.identity() && presentTinted(width, height, tint))
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The same stretch as the blit, drawn: the target's texture through the tint. False when
// the program does not build here (then the tint is lost, never the picture).
bool SceneTarget::presentTinted(int width, int height, const SceneTint& tint) {
    if (!tintProgram_ && !tintFailed_) {
        std::string error;
        tintProgram_ = linkProgram(kPresentVertex, kPresentFragment, &error);
        // A failed build is remembered, so present falls back to the blit without compiling again
        // every frame.
        tintFailed_ = tintProgram_ == 0;
        if (tintProgram_) {
            keepAt_ = glGetUniformLocation(tintProgram_, "uKeep");
            addAt_ = glGetUniformLocation(tintProgram_, "uAdd");
            // The corners come from gl_VertexID, so this vertex array has no attributes, yet a
            // core profile will not draw without one bound.
            glGenVertexArrays(1, &tintVao_);
        }
    }
    if (!tintProgram_)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // These tests and blending stay off after the return, so whatever draws next must enable what
    // it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(tintProgram_);
    glUniform1f(keepAt_, tint.keep);
    glUniform3f(addAt_, tint.add.x, tint.add.y, tint.add.z);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glBindVertexArray(tintVao_);
    // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), a triangle that covers the window
    // with vUv running from 0 to 1 across it.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    return true;
}

}  // namespace app::desktop
