#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

#include "server/Clock.h"
#include "server/Db.h"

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

SharedRateLimiter::SharedRateLimiter(Database& db, std::string prefix, double perSecond, double burst)
    : m_db(db),
      m_prefix(std::move(prefix)),
      m_rate(perSecond),
      m_burst(burst > 0 ? burst : perSecond * 2),
      m_shared(db.Kind() == DbKind::PostgreSQL),
      m_local(perSecond, burst) {}

bool SharedRateLimiter::Allow(const std::string& key) {
    if (m_rate <= 0) return true;
    if (!m_shared) return m_local.Allow(key);
    // Millionths of a request: a request costs a million, a millisecond refills a thousandth of the rate.
    const int64_t burst = static_cast<int64_t>(std::llround(m_burst * 1000000));
    const int64_t perMs = static_cast<int64_t>(std::llround(m_rate * 1000));
    const int64_t now = NowMs();
    bool allowed = true;
    try {
        m_db.WithConn([&](DbConn& c) {
            // One statement: refilled, taken, and refused when nothing is left.
            auto rows = c.Query(
                "INSERT INTO rate_buckets (key, tokens, updated_ms) VALUES (?, ?, ?) "
                "ON CONFLICT (key) DO UPDATE SET tokens = LEAST(?, rate_buckets.tokens + (excluded.updated_ms - "
                "rate_buckets.updated_ms) * ?) - 1000000, "
                "updated_ms = excluded.updated_ms "
                "WHERE LEAST(?, rate_buckets.tokens + (excluded.updated_ms - rate_buckets.updated_ms) * ?) >= 1000000 "
                "RETURNING tokens",
                {m_prefix + key, burst - 1000000, now, burst, perMs, burst, perMs});
            allowed = !rows.empty();
            // Now and then the buckets idle long enough to be full again go.
            if (++m_calls % 1024 == 0) c.Exec("DELETE FROM rate_buckets WHERE updated_ms < ?", {now - 3600 * 1000});
        });
    } catch (const std::exception&) { allowed = true; }
    return allowed;
}

}  // namespace qvserver
