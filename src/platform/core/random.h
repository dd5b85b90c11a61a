#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's one seeded generator; a run is repeatable for a given seed.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }

    // Uniform integer in [minInclusive, maxExclusive); answers minInclusive when the
    // range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
