#pragma once

#include <cmath>

namespace engine {

// 0..1, with a NaN read as 0 so that a bad value can never spread into a layout.
inline float clamp01(float v) {
    if (!(v > 0))
        return 0;
    return v < 1 ? v : 1;
}

}  // namespace engine
