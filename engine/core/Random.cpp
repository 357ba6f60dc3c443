/*
 * Keeps the generator state in four file-level words shared by every draw. Seed or SetState fills
 * them, Next advances them one step and returns 64 bits, and both Range overloads and Value derive
 * their results from Next. The order of draws decides the results, so an added or dropped draw
 * shifts all later ones.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
// xoshiro256** seeded through splitmix64: small, fast and well distributed.
uint64_t g_state[4];

// Advances x through the reference, so successive calls give Seed a different word each time.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Seeds during static initialisation, so draws work before any explicit Seed; with four zero words
// Next would return 0 forever.
struct AutoSeed {
    AutoSeed() { Random::Seed(1); }
} g_autoSeed;
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : g_state) s = SplitMix(x);
}

std::array<uint64_t, 4> Random::State() { return {g_state[0], g_state[1], g_state[2], g_state[3]}; }

void Random::SetState(const std::array<uint64_t, 4>& state) {
    for (int i = 0; i < 4; ++i) g_state[i] = state[i];
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(g_state[1] * 5, 7) * 9;
    const uint64_t t = g_state[1] << 17;
    g_state[2] ^= g_state[0];
    g_state[3] ^= g_state[1];
    g_state[1] ^= g_state[2];
    g_state[0] ^= g_state[3];
    g_state[2] ^= t;
    g_state[3] = Rotl(g_state[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits first because the difference of two ints can overflow int: -2000000000 to
    // 2000000000 spans 4000000000.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the draw unbiased for every span.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do { r = Next(); } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace engine
