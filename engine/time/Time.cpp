/*
 * Advances the clock, applying the time scale at BeginFrame, so a scale set mid-frame shows in
 * deltaTime from the next frame.
 */
#include "engine/time/Time.h"

namespace engine {

void Time::BeginFrame(float realSeconds) {
    ++s_frameCount;
    s_unscaledDeltaTime = realSeconds;
    s_deltaTime = realSeconds * s_timeScale;
    s_unscaledTime += realSeconds;
    s_time += s_deltaTime;
}

void Time::Reset() {
    s_deltaTime = s_unscaledDeltaTime = 0;
    s_timeScale = 1;
    s_time = s_unscaledTime = 0;
    s_frameCount = 0;
    s_targetFrameRate = -1;
}

}  // namespace engine
