#pragma once

#include <cstdint>

namespace engine {

// The engine's clocks. Logic never reads the wall clock: these are the only sources
// of time. Scaled time stands still while timeScale is 0.
struct Time {
    double timeScale = 1.0;
    double deltaTime = 0.0;          // scaled seconds of the current frame
    double unscaledDeltaTime = 0.0;  // real seconds of the current frame
    double time = 0.0;               // scaled seconds since start
    double unscaledTime = 0.0;       // real seconds since start
    double fixedDeltaTime = 0.02;    // physics step, scaled seconds
    std::int64_t frameCount = 0;
    // Target frame rate and vertical sync as the game asks for them; the front ends pace by them.
    int targetFrameRate = -1;
    int vSyncCount = 1;
};

}  // namespace engine
