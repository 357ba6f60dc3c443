// Adding to the whole numbers the game counts (coins, experience and levels,
// score, gold taken, play counts): a sum past the largest int is the largest
// int, one below the smallest is the smallest, instead of wrapping round to
// the other end (a full purse turning into a debt).
#pragma once
#include <cstdint>
#include <limits>

namespace quorvane {

constexpr int SaturatingAdd(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

constexpr int SaturatingSubtract(int a, int b) {
    const int64_t difference = static_cast<int64_t>(a) - b;
    if (difference > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (difference < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(difference);
}

}  // namespace quorvane
