// Token buckets by key (a client address or a player id): `perSecond`
// requests a second on average, bursts of `burst` (twice the rate unless
// given). A limit of 0 is off.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qvserver {

class RateLimiter {
public:
    explicit RateLimiter(double perSecond, double burst = 0)
        : m_rate(perSecond), m_burst(burst > 0 ? burst : perSecond * 2) {}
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

class Database;

// The same limit counted in the database when it is PostgreSQL, so that every
// instance on it shares the bucket of a key; in this process otherwise (one
// instance is all a SQLite file serves).
class SharedRateLimiter {
public:
    SharedRateLimiter(Database& db, std::string prefix, double perSecond, double burst = 0);
    // Takes one token of `key`; false when it has none left. A database that
    // fails lets the request through (its own work fails then, with the reason).
    bool Allow(const std::string& key);

private:
    Database& m_db;
    std::string m_prefix;
    double m_rate, m_burst;
    bool m_shared;
    RateLimiter m_local;
    std::atomic<unsigned> m_calls{0};
};

}  // namespace qvserver
