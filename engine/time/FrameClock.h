// Whole game frames on a real clock. Every frame of the game lasts exactly
// 1/60 s of game time, on every build: a replay is a list of frames, and a
// frame of another length would play another game. Real time only decides
// when the next frame is due. A platform takes one frame at a time:
//
//   double wait = 0;
//   while (!clock.TakeFrame(Now(), wait)) Sleep(wait);   // then run the frame
//
// A frame late by more than the catch-up limit is forgiven (a stall, a window
// dragged), so the game never races to make up for it.
#pragma once

namespace engine {

class FrameClock {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // Frames run back to back at most to catch up on real time.
    static constexpr int kMaxCatchUp = 6;

    // True when a frame is due at `now` (seconds of a steady clock), counting it
    // as taken; false with `wait`, the seconds until the next one is due.
    bool TakeFrame(double now, double& wait);
    // The next frame is due at once, and the count starts again from `now`.
    void Reset() { m_started = false; }

private:
    bool m_started = false;
    double m_next = 0;
};

}  // namespace engine
