/*
 * Evaluates keyed curves and builds simple ones. evaluate() deals with empty, single-key and
 * unsorted curves, then leaves the interpolation to evaluateSorted(), which relies on that. The
 * builders only fill in keys whose slopes make the cubic a straight line, an ease or a flat hold.
 */
#include "platform/components/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool byTime(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

float evaluateSorted(const std::vector<Keyframe>& k, float t, bool loop) {
    const Keyframe& first = k.front();
    const Keyframe& last = k.back();
    // NaN fails every comparison below, so upper_bound would return end() and *hi would be
    // invalid.
    if (std::isnan(t))
        return first.value;
    float span = last.time - first.time;
    if (loop && span > 0 && std::isfinite(t)) {
        // fmod keeps the sign of its input: with keys from 1 to 3, t = 0.5 gives -0.5, then 1.5,
        // and so samples at 2.5.
        float off = std::fmod(t - first.time, span);
        if (off < 0)
            off += span;
        t = first.time + off;
    }
    if (t <= first.time)
        return first.value;
    if (t >= last.time)
        return last.value;
    // t now lies strictly between the end keys, so hi is neither begin() nor end().
    auto hi = std::upper_bound(k.begin(), k.end(), t, [](float x, const Keyframe& key) { return x < key.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    float dt = b.time - a.time;
    if (dt <= 0)
        return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Infinite tangents mean a step, as curve editors write them for constant keys.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value;
    // Slopes are per unit of time, so dt scales them to the segment. Flat slopes from 0 to 10 give
    // 1.5625 at s = 0.25.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}
}  // namespace

float AnimationCurve::evaluate(float t) const {
    if (keys.empty())
        return 0;
    if (keys.size() == 1)
        return keys.front().value;
    if (std::is_sorted(keys.begin(), keys.end(), byTime))
        return evaluateSorted(keys, t, loop);
    std::vector<Keyframe> sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end(), byTime);
    return evaluateSorted(sorted, t, loop);
}

int AnimationCurve::addKey(float time, float value) {
    // The new key goes after keys of equal time. The binary search expects the keys to be sorted
    // already.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float x, const Keyframe& key) { return x < key.time; });
    it = keys.insert(it, Keyframe{time, value, 0, 0});
    return static_cast<int>(it - keys.begin());
}

AnimationCurve AnimationCurve::linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float dt = timeEnd - timeStart;
    float slope = dt != 0 ? (valueEnd - valueStart) / dt : 0;
    AnimationCurve c;
    c.keys = {{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}};
    return c;
}

AnimationCurve AnimationCurve::easeInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    AnimationCurve c;
    c.keys = {{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}};
    return c;
}

AnimationCurve AnimationCurve::constant(float timeStart, float timeEnd, float value) {
    AnimationCurve c;
    c.keys = {{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}};
    return c;
}

}  // namespace engine
