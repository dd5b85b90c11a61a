/*
 * Advances the shine's position on each update, wrapping it round at the end of a sweep.
 */
#include "platform/ui/shine_effect.h"

#include <cmath>

#include <fmt/format.h>

namespace engine {

void ShineEffect::play() {
    location_ = 0;
    setEnabled(true);
}

void ShineEffect::update() {
    if (!(duration > 0) || !std::isfinite(duration)) {
        if (!warned_)
            log().warning(fmt::format("UIShiny on {}: duration must be above 0, the shine stands still", gameObject().path()));
        warned_ = true;
        return;
    }
    const Time& clock = time();
    double dt = ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
    // Dropping only the whole part keeps the overshoot: 0.9 plus a step of 0.2 goes on at 0.1, not
    // 0.
    double next = location_ + dt / duration;
    location_ = static_cast<float>(next - std::floor(next));
}

}  // namespace engine
