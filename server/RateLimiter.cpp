#include "server/RateLimiter.h"

#include <algorithm>

namespace qvserver {

bool RateLimiter::Allow(const std::string& key) {
    if (m_rate <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Full buckets of keys idle long enough carry no information: drop them
    // so that the table stays small.
    if (m_buckets.size() > 50000) {
        for (auto it = m_buckets.begin(); it != m_buckets.end();) {
            const double idle = std::chrono::duration<double>(now - it->second.last).count();
            it = idle * m_rate + it->second.tokens >= m_burst ? m_buckets.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = m_buckets.try_emplace(key, Bucket{m_burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        b.tokens = std::min(m_burst, b.tokens + elapsed * m_rate);
        b.last = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace qvserver
