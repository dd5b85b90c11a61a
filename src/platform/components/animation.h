#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

struct AnimationClipInfo {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;

    static void describeRecord(RecordBuilder<AnimationClipInfo>& r) {
        r.field("name", &AnimationClipInfo::name)
            .field("length", &AnimationClipInfo::length)
            .field("loop", &AnimationClipInfo::loop);
    }
};

// The older, simpler animation component: plays one named clip at a time, in scaled
// time. A clip that doesn't loop stops at its end.
class Animation : public Behaviour {
public:
    std::vector<AnimationClipInfo> clips;
    bool playAutomatically = true;  // plays the first clip whenever enabled

    // The first clip; false when there are no clips.
    bool play();
    // False (and one warning) for an unknown clip.
    bool playClip(const std::string& name);
    void stop();
    bool isPlaying() const { return playing_; }
    bool isPlayingClip(const std::string& name) const { return playing_ && current_ == name; }
    const std::string& currentClip() const { return current_; }
    float time() const { return static_cast<float>(time_); }

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void describe(TypeBuilder<Animation>& t);

private:
    const AnimationClipInfo* find(const std::string& name) const;
    std::string current_;
    double time_ = 0;
    bool playing_ = false;
};

}  // namespace engine
