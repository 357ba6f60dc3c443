// The game clock. deltaTime is real frame time x time scale (0 while paused);
// the fixed step is 0.02 s of game time. The engine sets these each frame.
#pragma once
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime() { return s_deltaTime; }
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }
    static double time() { return s_time; }                  // game seconds since start
    static double unscaledTime() { return s_unscaledTime; }  // real seconds since start
    static float fixedDeltaTime() { return kFixedStep; }
    static uint64_t frameCount() { return s_frameCount; }
    static int targetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }

    static constexpr float kFixedStep = 0.02f;

    // Engine side: begin a frame of `realSeconds`.
    static void BeginFrame(float realSeconds);
    static void Reset();

private:
    static inline float s_deltaTime = 0;
    static inline float s_unscaledDeltaTime = 0;
    static inline float s_timeScale = 1;
    static inline double s_time = 0;
    static inline double s_unscaledTime = 0;
    static inline uint64_t s_frameCount = 0;
    static inline int s_targetFrameRate = -1;
};

}  // namespace engine
