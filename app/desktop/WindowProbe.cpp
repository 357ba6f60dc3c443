/*
 * Measures the average CPU cost per frame as the difference of two process-wide readings, which
 * keeps start-up and warm-up out of it. The constructor parses the setting once; AfterFrame counts
 * its calls and decides when to read, print and close.
 */
#include "app/desktop/WindowProbe.h"

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

double CpuMs() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

}  // namespace

WindowProbe::WindowProbe() {
    const char* setting = std::getenv("QV_WINDOW_PROBE");
    if (!setting || !*setting) return;
    char* end = nullptr;
    m_warm = std::strtol(setting, &end, 10);
    if (!end || *end != ':') return;
    m_frames = std::strtol(end + 1, &end, 10);
    // The second number must end the string: "60:600" arms the probe, "60:600x" and "60:0" do not.
    m_on = m_warm >= 0 && m_frames > 0 && end && *end == '\0';
    if (!m_on) std::fprintf(stderr, "quorvane: QV_WINDOW_PROBE takes WARM:FRAMES, not \"%s\"\n", setting);
}

bool WindowProbe::AfterFrame() {
    if (!m_on) return false;
    ++m_count;
    if (m_count == 1) {
        std::printf("{\"firstFrame\":true}\n");
        std::fflush(stdout);
    }
    // With 60:600 the first reading is taken at frame 61 and the result printed at frame 661.
    if (m_count == 1 + m_warm) m_cpuStart = CpuMs();
    if (m_count < 1 + m_warm + m_frames) return false;
    std::printf("{\"frames\":%ld,\"cpuMsPerFrame\":%.4f}\n", m_frames,
                (CpuMs() - m_cpuStart) / static_cast<double>(m_frames));
    std::fflush(stdout);
    return true;
}
