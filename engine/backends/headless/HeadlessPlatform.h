// The headless backend: no window; every frame lasts exactly 1/60 s of real
// time (or what SetFrameSeconds asks), and input comes from what a caller queued for the next frame. Runs are
// deterministic.
#pragma once
#include <cstdint>

#include "engine/platform/Platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width = 1080, int height = 1920) : m_width(width), m_height(height) {}
    int ScreenWidth() const override { return m_width; }
    int ScreenHeight() const override { return m_height; }
    void SetScreenSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    float BeginFrame(Input::FrameInput& input) override;
    bool QuitRequested() const override { return m_quit; }
    void RequestQuit() override { m_quit = true; }

    // Input for the next frame (screen pixels, origin bottom-left).
    void QueueTap(Vector2 screenPosition);
    void QueuePointerDown(Vector2 screenPosition);
    void QueuePointerUp(Vector2 screenPosition);
    void QueuePointerMove(Vector2 screenPosition);  // a held pointer moves there
    void QueueBackKey();
    // Forgets what was queued for the next frame.
    void ClearQueuedInput() { m_next = {}; }
    // Enter or Space (the UI's focus is pressed, else a tap), and a move of the focus.
    void QueueSubmit();
    void QueueNavigation(Navigation where);

    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    // The real time each following frame lasts (1/60 s unless set), to try
    // timing at other frame rates.
    void SetFrameSeconds(float seconds) { m_frameSeconds = seconds; }
    float FrameSeconds() const { return m_frameSeconds; }
    // Real seconds of the frames begun so far, counted exactly for 1/60 s
    // frames (their number over 60) so that a long run does not drift.
    double ElapsedSeconds() const { return static_cast<double>(m_sixtiethFrames) / 60.0 + m_otherSeconds; }

private:
    int m_width, m_height;
    float m_frameSeconds = kFrameSeconds;
    uint64_t m_sixtiethFrames = 0;
    double m_otherSeconds = 0;
    Input::FrameInput m_next;
    bool m_quit = false;
};

}  // namespace engine
