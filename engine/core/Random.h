// The one seedable random source of the game. Every draw of the game goes
// through it, so a run with the same seed and the same inputs repeats exactly.
// Integers are drawn from [a, b); floats from [a, b].
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); answers minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive] (the bounds may come in either order).
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float Value();

private:
    static uint64_t Next();
};

}  // namespace engine
