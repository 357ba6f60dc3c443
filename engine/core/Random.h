// The one seedable random source of the game. Every draw of the game goes
// through it, so a run with the same seed and the same inputs repeats exactly.
// Integers are drawn from [a, b); floats from [a, b].
#pragma once
#include <array>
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

    // The whole state of the source: a replay starts its game from the state
    // the recorded game started from.
    static std::array<uint64_t, 4> State();
    static void SetState(const std::array<uint64_t, 4>& state);

private:
    static uint64_t Next();
};

}  // namespace engine
