#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce
};
inline std::span<const std::string_view> enumNames(Ease) {
    static constexpr std::string_view names[] = {"Linear",     "InQuad",  "OutQuad",  "InOutQuad",  "InCubic", "OutCubic",
                                                 "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InSine",  "OutSine",
                                                 "InOutSine",  "InBack",  "OutBack",  "OutBounce"};
    return names;
}

// Progress 0..1 through an easing curve; 0 gives 0 and 1 gives 1 (the Back curves
// overshoot in between).
float evaluateEase(Ease ease, float t);

struct TweenOptions {
    Ease ease = Ease::Linear;
    bool unscaled = false;  // real time: runs on while the game is paused
    double delay = 0;       // seconds before it starts moving (the start value shows at once)
    std::function<void()> onComplete;
};

// A handle to one tween; 0 is none.
struct TweenId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

// Animates values of user-interface objects over time: button pops, panel slides,
// fades. Each tween belongs to a target object or component and stops silently when the
// target is destroyed. The start value is applied when the tween is made; the first step
// comes on the next frame, after the update hooks, and the last one sets exactly the end
// value, then calls onComplete. Setters and onComplete run under the fault guard; a
// setter that throws ends its tween.
class Tweener : public System {
public:
    TweenId tweenFloat(Object& target, float from, float to, double duration, std::function<void(float)> set,
                       TweenOptions options = {});
    TweenId tweenVector3(Object& target, Vector3 from, Vector3 to, double duration, std::function<void(const Vector3&)> set,
                         TweenOptions options = {});
    TweenId tweenLocalScale(Transform& target, Vector3 from, Vector3 to, double duration, TweenOptions options = {});
    TweenId scaleTo(Transform& target, Vector3 to, double duration, TweenOptions options = {}) {
        return tweenLocalScale(target, target.localScale(), to, duration, std::move(options));
    }
    TweenId tweenLocalPosition(Transform& target, Vector3 from, Vector3 to, double duration, TweenOptions options = {});

    // Stops a tween; with `complete` it first jumps to the end value and calls onComplete.
    bool kill(TweenId id, bool complete = false);
    // Stops every tween of the target (an object's own tweens and those of its components);
    // answers how many.
    int killTweensOf(const Object& target, bool complete = false);
    bool isTweening(const Object& target) const;
    bool isActive(TweenId id) const;
    std::size_t activeCount() const;

    void afterUpdate() override;

private:
    struct Tween {
        TweenId id;
        Ref<Object> target;
        Ref<GameObject> owner;  // the target's object, so killing an object's tweens finds its components' too
        Vector3 from, to;
        std::function<void(const Vector3&)> set;
        double duration = 0;
        double elapsed = 0;
        TweenOptions options;
        std::int64_t createdFrame = 0;
        bool dead = false;
    };

    TweenId add(Object& target, Vector3 from, Vector3 to, double duration, std::function<void(const Vector3&)> set,
                TweenOptions options);
    // Callbacks run on copies and tweens are found again by id afterwards, because a
    // callback may start or kill tweens and so move the lists.
    bool callSetter(TweenId id, const Vector3& v);
    void complete(TweenId id);
    Tween* find(TweenId id);
    static bool belongsTo(const Tween& t, const Object& target);

    std::vector<Tween> tweens_;
    std::vector<Tween> adding_;  // new tweens wait here until the next step
    std::uint64_t nextId_ = 1;
};

// The running engine's tweener; throws (and so faults the calling hook) when the UI
// systems were not installed.
Tweener& tweens();

}  // namespace engine
