#pragma once

#include <vector>

#include "platform/core/registry.h"

namespace engine {

// One key of a curve: the value at a time and the slopes leaving and entering it.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    static void describeRecord(RecordBuilder<Keyframe>& r) {
        r.field("time", &Keyframe::time).field("value", &Keyframe::value);
        r.field("inTangent", &Keyframe::inTangent).field("outTangent", &Keyframe::outTangent);
    }
};

// A value over time for scripts that ease things (speed ramps, fades, camera moves).
// Between keys the curve is a cubic Hermite segment; before the first key and after
// the last it holds their values, unless `loop` wraps time over the keyed range.
struct AnimationCurve {
    std::vector<Keyframe> keys;
    bool loop = false;

    static void describeRecord(RecordBuilder<AnimationCurve>& r) {
        r.field("keys", &AnimationCurve::keys).field("loop", &AnimationCurve::loop);
    }

    // No keys: 0. Keys need not be sorted in the data.
    float evaluate(float t) const;
    // Keeps the keys sorted by time; answers the new key's index.
    int addKey(float time, float value);
    int length() const { return static_cast<int>(keys.size()); }

    static AnimationCurve linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve easeInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve constant(float timeStart, float timeEnd, float value);
};

}  // namespace engine
