#include "engine/time/FrameClock.h"

namespace engine {

bool FrameClock::TakeFrame(double now, double& wait) {
    wait = 0;
    if (!m_started) {
        m_started = true;
        m_next = now;
    }
    // Within a microsecond of due counts as due (the sleep before it is never that exact).
    if (now + 1e-6 < m_next) {
        wait = m_next - now;
        return false;
    }
    m_next += kFrameSeconds;
    if (now - m_next > kMaxCatchUp * kFrameSeconds) m_next = now + kFrameSeconds;
    return true;
}

}  // namespace engine
