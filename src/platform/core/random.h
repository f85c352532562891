#pragma once

#include <cstdint>
#include <random>

namespace tess {

// The context's seedable random source; a fixed seed replays a match exactly.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform in [min, max].
    float Range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(engine_);
    }
    // Uniform in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min + 1) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
    }
    float Value() { return Range(0.0f, 1.0f); }
    std::uint64_t Next() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

}  // namespace tess
