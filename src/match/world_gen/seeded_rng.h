#pragma once

#include <cstdint>

namespace tess {

// Splits one world seed into independent streams (one per feature, block or lot) so that
// editing one part of a layout leaves the random details of the others as they were.
constexpr std::uint64_t MixSeed(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull * (stream + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A small generator whose output is fixed by this code alone (the standard library's
// distributions differ between implementations), so a seed gives the same world on
// every machine.
class SeededRng {
public:
    explicit SeededRng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        state_ += 0x9e3779b97f4a7c15ull;
        return MixSeed(state_, 0);
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // Uniform in [0, count); 0 when count is not positive.
    int Index(int count) {
        return count > 0 ? static_cast<int>(Next() % static_cast<std::uint64_t>(count)) : 0;
    }
    bool Chance(float probability) { return Unit() < probability; }

private:
    std::uint64_t state_;
};

}  // namespace tess
