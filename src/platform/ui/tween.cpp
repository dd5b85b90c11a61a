/*
 * Runs timed changes of a value: each tween eases from one vector to another and hands the result
 * to a setter, then calls onComplete. New tweens wait in adding_ until the next afterUpdate moves
 * them to tweens_, advances them and drops the dead ones. Setters and completion callbacks may add
 * or kill tweens, so the code works by id and looks a tween up again after calling out. Ending a
 * tween only marks it dead; the removal is left to afterUpdate.
 */
#include "platform/ui/tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

float evaluateEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = static_cast<float>(kPi);
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1;
    const float u = 1 - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        // The back eases leave the 0..1 range on purpose: InBack dips to about -0.1 near t = 0.42,
        // and OutBack mirrors it with a peak of about 1.1.
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 - (c3 * u * u * u - c1 * u * u);
        case Ease::OutBounce: {
            constexpr float n = 7.5625f, d = 2.75f;
            // Each arc is a parabola that meets its neighbours at 1. The second is centred on 1.5
            // / d and reaches 0.5 / d to either side, where it gives 0.25 + 0.75 = 1.
            auto arc = [](float x, float top) { return n * x * x + top; };
            if (t < 1 / d)
                return arc(t, 0);
            if (t < 2 / d)
                return arc(t - 1.5f / d, 0.75f);
            if (t < 2.5f / d)
                return arc(t - 2.25f / d, 0.9375f);
            return arc(t - 2.625f / d, 0.984375f);
        }
    }
    // Reached only by a value that has no case above; it eases linearly.
    return t;
}

Tweener& tweens() {
    Tweener* t = Engine::current().system<Tweener>();
    if (!t)
        throw std::logic_error("the user-interface tweener is not installed (installUiSystems)");
    return *t;
}

TweenId Tweener::add(Object& target, Vector3 from, Vector3 to, double duration, std::function<void(const Vector3&)> set,
                     TweenOptions options) {
    Tween t;
    t.id = TweenId{nextId_++};
    t.target = Ref<Object>(&target);
    // The owner lets a kill on a GameObject also catch tweens that target its components.
    if (auto* g = dynamic_cast<GameObject*>(&target))
        t.owner = Ref<GameObject>(g);
    else if (auto* c = dynamic_cast<Component*>(&target))
        t.owner = Ref<GameObject>(&c->gameObject());
    t.from = from;
    t.to = to;
    t.set = std::move(set);
    // A negative or non-finite duration becomes 0, which ends the tween on its first step after
    // any delay.
    t.duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    t.options = std::move(options);
    if (!std::isfinite(t.options.delay) || t.options.delay < 0)
        t.options.delay = 0;
    t.createdFrame = Engine::current().time().frameCount;
    TweenId id = t.id;
    adding_.push_back(std::move(t));
    // Applies the start value at once, even when a delay follows. The tween must already be in
    // adding_, as callSetter finds it by id; a setter that fails here leaves the returned id dead.
    callSetter(id, from);
    return id;
}

TweenId Tweener::tweenFloat(Object& target, float from, float to, double duration, std::function<void(float)> set,
                            TweenOptions options) {
    return add(
        target, {from, 0, 0}, {to, 0, 0}, duration, [set = std::move(set)](const Vector3& v) { set(v.x); }, std::move(options));
}

TweenId Tweener::tweenVector3(Object& target, Vector3 from, Vector3 to, double duration, std::function<void(const Vector3&)> set,
                              TweenOptions options) {
    return add(target, from, to, duration, std::move(set), std::move(options));
}

TweenId Tweener::tweenLocalScale(Transform& target, Vector3 from, Vector3 to, double duration, TweenOptions options) {
    // The lambda follows this Ref without a check, relying on callSetter to test the same target
    // just before it runs.
    Ref<Transform> t(&target);
    return add(
        target, from, to, duration, [t](const Vector3& v) { t->setLocalScale(v); }, std::move(options));
}

TweenId Tweener::tweenLocalPosition(Transform& target, Vector3 from, Vector3 to, double duration, TweenOptions options) {
    Ref<Transform> t(&target);
    return add(
        target, from, to, duration, [t](const Vector3& v) { t->setLocalPosition(v); }, std::move(options));
}

Tweener::Tween* Tweener::find(TweenId id) {
    for (auto* list : {&tweens_, &adding_})
        for (auto& t : *list)
            if (t.id == id && !t.dead)
                return &t;
    return nullptr;
}

bool Tweener::callSetter(TweenId id, const Vector3& v) {
    Tween* t = find(id);
    if (!t)
        return false;
    Object* target = t->target.get();
    if (!target) {
        t->dead = true;
        return false;
    }
    // Runs a copy, because the setter may add a tween and make adding_ reallocate, which would
    // move the stored function while it runs. For the same reason t is not used after the call.
    auto set = t->set;
    bool ok = Engine::current().guard(dynamic_cast<Component*>(target), "tween", [&] { set(v); });
    if (!ok)
        if (Tween* again = find(id))
            again->dead = true;
    return ok;
}

void Tweener::complete(TweenId id) {
    Tween* t = find(id);
    if (!t)
        return;
    // Marked dead before the callback, so onComplete sees the tween as finished and a kill from
    // inside it cannot run it twice.
    t->dead = true;
    auto done = std::move(t->options.onComplete);
    if (done)
        Engine::current().guard(nullptr, "tween onComplete", done);
}

// A GameObject matches tweens on itself and on its components; a component matches only tweens
// that target it directly.
bool Tweener::belongsTo(const Tween& t, const Object& target) {
    if (t.target.get() == &target)
        return true;
    auto* g = dynamic_cast<const GameObject*>(&target);
    return g && t.owner.get() == g;
}

bool Tweener::kill(TweenId id, bool finishIt) {
    Tween* t = find(id);
    if (!t)
        return false;
    if (finishIt) {
        // Copied because the setter receives it by reference and may cause the tween's storage to
        // move. If the setter fails, the tween is dead and complete does nothing.
        Vector3 to = t->to;
        callSetter(id, to);
        complete(id);
    } else {
        t->dead = true;
    }
    return true;
}

int Tweener::killTweensOf(const Object& target, bool finishIt) {
    // Gathers the ids first, since a finishing kill runs callbacks that can change the lists. A
    // tween that such a callback has already ended is not counted.
    std::vector<TweenId> ids;
    for (auto* list : {&tweens_, &adding_})
        for (auto& t : *list)
            if (!t.dead && belongsTo(t, target))
                ids.push_back(t.id);
    int n = 0;
    for (TweenId id : ids) n += kill(id, finishIt) ? 1 : 0;
    return n;
}

bool Tweener::isTweening(const Object& target) const {
    // A tween whose target is gone does not count, even before afterUpdate has marked it dead.
    for (auto* list : {&tweens_, &adding_})
        for (auto& t : *list)
            if (!t.dead && t.target.get() && belongsTo(t, target))
                return true;
    return false;
}

bool Tweener::isActive(TweenId id) const {
    return const_cast<Tweener*>(this)->find(id) != nullptr;
}

std::size_t Tweener::activeCount() const {
    std::size_t n = 0;
    for (auto* list : {&tweens_, &adding_})
        for (auto& t : *list) n += (!t.dead && t.target.get()) ? 1 : 0;
    return n;
}

void Tweener::afterUpdate() {
    for (auto& t : adding_) tweens_.push_back(std::move(t));
    adding_.clear();
    const Time& clock = Engine::current().time();
    // Callbacks only ever add to adding_, so tweens_ keeps its place during the loop.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        if (t.dead)
            continue;
        if (!t.target) {
            t.dead = true;
            continue;
        }
        // Time starts to count in the frame after creation, so a tween does not lose the creating
        // frame's delta.
        if (t.createdFrame == clock.frameCount)
            continue;
        t.elapsed += t.options.unscaled ? clock.unscaledDeltaTime : clock.deltaTime;
        double moving = t.elapsed - t.options.delay;
        if (moving < 0)
            continue;
        const TweenId id = t.id;
        // A hair of slack, so that frame times summing to the duration end the tween on time.
        if (moving + 1e-9 >= t.duration) {
            // Sets the exact end value rather than an eased one. If the setter kills its own
            // tween, complete finds nothing and onComplete is not called.
            Vector3 to = t.to;
            if (callSetter(id, to))
                complete(id);
            continue;
        }
        // The duration is above 0 here, as a zero one ended above. With delay 0.5, duration 2 and
        // elapsed 1.5, the fraction is 0.5; OutQuad makes k 0.75, so 0 to 10 gives 7.5.
        float k = evaluateEase(t.options.ease, static_cast<float>(moving / t.duration));
        Vector3 v = t.from + (t.to - t.from) * k;
        callSetter(id, v);
    }
    // Erasing waits until the loop is over, because it shifts the elements that the loop's index
    // and references point to.
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

}  // namespace engine
