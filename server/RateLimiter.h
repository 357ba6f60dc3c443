// Token buckets by key (a client address or a player id): `perSecond`
// requests a second on average, bursts of `burst` (twice the rate unless
// given). A limit of 0 is off.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qvserver {

class RateLimiter {
public:
    explicit RateLimiter(double perSecond, double burst = 0) : m_rate(perSecond), m_burst(burst > 0 ? burst : perSecond * 2) {}
    // Takes one token; false when the key has none left.
    bool Allow(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    double m_rate, m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace qvserver
