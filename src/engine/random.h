// The game's one seeded random source. Its sequence is the same on every machine.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    // Lower bound included, upper bound excluded; equal (or reversed) bounds give the lower bound.
    int range(int lowInclusive, int highExclusive);
    // Both bounds included.
    float range(float low, float high);
    std::uint32_t next();

private:
    std::uint64_t state_ = 0;
};

} // namespace engine
