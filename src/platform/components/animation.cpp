/*
 * Keeps the name, position and playing flag of one clip and moves the position on each frame; no
 * pose is computed here. Every start goes through playClip(), while a clip that finishes and a
 * component that is disabled both end in stop().
 */
#include "platform/components/animation.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace engine {

const AnimationClipInfo* Animation::find(const std::string& name) const {
    for (const auto& c : clips)
        if (c.name == name)
            return &c;
    return nullptr;
}

bool Animation::play() {
    if (clips.empty())
        return false;
    return playClip(clips.front().name);
}

bool Animation::playClip(const std::string& name) {
    if (!find(name)) {
        Engine::current().log().warning(fmt::format("Animation on {}: no clip \"{}\" to play", gameObject().path(), name));
        return false;
    }
    current_ = name;
    time_ = 0;
    playing_ = true;
    return true;
}

// Leaves current_ alone, so currentClip() still names the clip last started.
void Animation::stop() {
    playing_ = false;
    time_ = 0;
}

void Animation::onEnable() {
    if (playAutomatically)
        play();
}

void Animation::onDisable() {
    stop();
}

void Animation::update() {
    if (!playing_)
        return;
    const AnimationClipInfo* c = find(current_);
    if (!c) {
        // The clip list changed under us.
        stop();
        return;
    }
    time_ += Engine::current().time().deltaTime;
    if (time_ + 1e-9 < c->length)
        return;
    // With length 1, a time of 1.25 wraps to 0.25 and keeps the overshoot. A looping clip of
    // length 0 stops instead, as fmod by zero gives NaN.
    if (c->loop && c->length > 0)
        time_ = std::fmod(time_, static_cast<double>(c->length));
    else
        stop();
}

void Animation::describe(TypeBuilder<Animation>& t) {
    t.field("clips", &Animation::clips).field("playAutomatically", &Animation::playAutomatically);
    t.method("play", &Animation::play).method("playClip", &Animation::playClip).method("stop", &Animation::stop);
}

}  // namespace engine
