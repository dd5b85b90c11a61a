/*
 * Computes the pose numbers of wheels, doors and walkers from one frame to the next. The functions
 * hold no state: the caller keeps the last angle, phase or opening and passes it back. Numbers
 * that are not finite are caught on the way in, since a stored NaN would spoil every later frame.
 */
#include "app/desktop/render_animation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace app::desktop {

// Rolling 0.66 m on a 0.33 m radius adds 2 radians: from 6 that gives 8, wrapped to about 1.72.
// fmod keeps the sign, so rolling back needs a turn added.
float wheelSpin(float angle, float distance, float radius) {
    if (!std::isfinite(angle))
        angle = 0;
    if (!(radius > 1e-3f) || !std::isfinite(radius) || !std::isfinite(distance))
        return angle;
    const float a = std::fmod(angle + distance / radius, kFullTurn);
    return a < 0 ? a + kFullTurn : a;
}

bool isFrontWheel(float z, float rearmostZ, float foremostZ) {
    // The millimetre's margin keeps wheels that all share one z from counting as front.
    return z > 0.5f * (rearmostZ + foremostZ) + 1e-3f;
}

float steerFromTurn(float yawRate, float speed, float wheelbase, float maxAngle) {
    const float limit = std::isfinite(maxAngle) ? std::fabs(maxAngle) : 0.0f;
    if (!std::isfinite(yawRate) || !std::isfinite(speed) || !std::isfinite(wheelbase) || std::fabs(speed) < 0.3f ||
        wheelbase <= 0)
        return 0;
    // Turning round a point r = speed / yawRate away, the front axle a wheelbase ahead of
    // the rear points at atan(wheelbase / r). Backing up, the same turn needs the other lock.
    const float angle = std::atan(wheelbase * yawRate / speed);
    return std::clamp(angle, -limit, limit);
}

namespace {
bool holdsOpen(std::string_view name) {
    constexpr std::string_view word = "open";
    if (name.size() < word.size())
        return false;
    for (std::size_t i = 0; i + word.size() <= name.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(name[i + k])) == word[k];
        if (same)
            return true;
    }
    return false;
}
}  // namespace

// Opening at progress 0.25 from 0.6 stays at 0.6 until progress passes it; closing mirrors this
// with the minimum.
float doorOpenAmount(std::string_view state, float progress, float previous) {
    const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 1.0f;
    const float was = std::isfinite(previous) ? std::clamp(previous, 0.0f, 1.0f) : 0.0f;
    return holdsOpen(state) ? std::max(was, p) : std::min(was, 1.0f - p);
}

// Going backwards also advances the phase. A 0.7 m step at a stride of 0.7 adds half a turn.
float walkPhase(float phase, float distance, float stride) {
    if (!std::isfinite(phase))
        phase = 0;
    if (!(stride > 1e-3f) || !std::isfinite(stride) || !std::isfinite(distance))
        return phase;
    // One turn of the phase is two strides.
    const float a = std::fmod(phase + std::fabs(distance) / stride * (kFullTurn * 0.5f), kFullTurn);
    return a < 0 ? a + kFullTurn : a;
}

float limbSwing(float phase, float speed) {
    constexpr float kFullSwing = 0.5f;  // radians either way at a walk
    constexpr float kWalk = 1.2f;       // m/s
    if (!std::isfinite(phase) || !std::isfinite(speed))
        return 0;
    // At 0.6 m/s the swing reaches 0.25 radians.
    return kFullSwing * std::clamp(std::fabs(speed) / kWalk, 0.0f, 1.0f) * std::sin(phase);
}

}  // namespace app::desktop
