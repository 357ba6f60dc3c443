// The headless backend: no window; every frame lasts exactly 1/60 s of real
// time (or what SetFrameSeconds asks), and input comes from what a caller queued for the next frame. Runs are
// deterministic.
#pragma once
#include "engine/platform/Platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width = 1080, int height = 1920) : m_width(width), m_height(height) {}
    int ScreenWidth() const override { return m_width; }
    int ScreenHeight() const override { return m_height; }
    void SetScreenSize(int width, int height) { m_width = width; m_height = height; }
    float BeginFrame(Input::FrameInput& input) override;
    bool QuitRequested() const override { return m_quit; }
    void RequestQuit() override { m_quit = true; }

    // Input for the next frame (screen pixels, origin bottom-left).
    void QueueTap(Vector2 screenPosition);
    void QueuePointerDown(Vector2 screenPosition);
    void QueuePointerUp(Vector2 screenPosition);
    void QueuePointerMove(Vector2 screenPosition);  // a held pointer moves there
    void QueueBackKey();

    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    // The real time each following frame lasts (1/60 s unless set), to try
    // timing at other frame rates.
    void SetFrameSeconds(float seconds) { m_frameSeconds = seconds; }
    float FrameSeconds() const { return m_frameSeconds; }

private:
    int m_width, m_height;
    float m_frameSeconds = kFrameSeconds;
    Input::FrameInput m_next;
    bool m_quit = false;
};

}  // namespace engine
