#include "app/desktop/scene_target.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace app::desktop {

bool isSoftwareRasteriser(std::string_view glRenderer) {
    std::string name(glRenderer);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe", "swrast", "swiftshader"};
    return std::any_of(software.begin(), software.end(), [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

float sceneScaleFor(std::string_view glRenderer, float asked) {
    if (std::isfinite(asked) && asked > 0)
        return std::clamp(asked, 0.25f, 1.0f);
    return isSoftwareRasteriser(glRenderer) ? kSoftwareSceneScale : 1.0f;
}

SceneTarget::~SceneTarget() {
    release();
}

void SceneTarget::release() {
    if (fbo_)
        glDeleteFramebuffers(1, &fbo_);
    if (colour_)
        glDeleteRenderbuffers(1, &colour_);
    if (depth_)
        glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool SceneTarget::bind(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!fbo_ || width != width_ || height != height_) {
        release();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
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

void SceneTarget::present(int width, int height) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace app::desktop
