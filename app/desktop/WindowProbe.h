// What the window benchmark (scripts/bench) reads from a running window. With
// QV_WINDOW_PROBE=WARM:FRAMES in the environment the window writes, as lines
// on standard output, {"firstFrame":true} once its first frame is presented,
// and after WARM more frames, {"frames":FRAMES,"cpuMsPerFrame":X} with the
// process's CPU time (every thread, user and system) per frame over the next
// FRAMES frames; then it closes as if the player had closed it. Without the
// variable it does nothing. bench/tools/bare_window.cpp runs the same probe.
#pragma once

class WindowProbe {
public:
    WindowProbe();
    // After each presented frame; true when the window should close now.
    bool AfterFrame();

private:
    bool m_on = false;
    long m_warm = 0, m_frames = 0, m_count = 0;
    double m_cpuStart = 0;
};
