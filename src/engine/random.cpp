#include "engine/random.h"

namespace engine {

void Random::reseed(std::uint64_t seed) {
    state_ = seed ^ 0x9E3779B97F4A7C15ull;
}

// splitmix64: tiny, fast and fully specified, so traces agree across compilers and libraries.
std::uint32_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}

int Random::range(int lowInclusive, int highExclusive) {
    if (highExclusive <= lowInclusive) return lowInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(highExclusive) - lowInclusive);
    // Multiply-shift maps 32 random bits onto the span without a modulo's bias towards low values.
    const std::uint64_t pick = (static_cast<std::uint64_t>(next()) * span) >> 32;
    return static_cast<int>(lowInclusive + static_cast<std::int64_t>(pick));
}

float Random::range(float low, float high) {
    // 24 bits give every float step in [0, 1], both ends included.
    const float u = static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1u);
    return low + (high - low) * u;
}

} // namespace engine
