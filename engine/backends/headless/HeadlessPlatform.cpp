/*
 * Collects queued input into one pending frame, hands it over when the next frame begins, and
 * counts the time. Calls queued between two frames merge, and the last position wins.
 */
#include "engine/backends/headless/HeadlessPlatform.h"

namespace engine {

float HeadlessPlatform::BeginFrame(Input::FrameInput& input) {
    input = m_next;
    m_next = {};
    // The exact comparison works because the default is this same constant; 90 such frames count
    // as 90 / 60 = 1.5 s, free of summed rounding.
    if (m_frameSeconds == kFrameSeconds) ++m_sixtiethFrames;
    else m_otherSeconds += static_cast<double>(m_frameSeconds);
    return m_frameSeconds;
}

void HeadlessPlatform::QueueTap(Vector2 p) {
    m_next.down = m_next.up = true;
    m_next.hasPosition = true;
    m_next.position = p;
}
void HeadlessPlatform::QueuePointerDown(Vector2 p) {
    m_next.down = true;
    m_next.hasPosition = true;
    m_next.position = p;
}
void HeadlessPlatform::QueuePointerUp(Vector2 p) {
    m_next.up = true;
    m_next.hasPosition = true;
    m_next.position = p;
}
void HeadlessPlatform::QueuePointerMove(Vector2 p) {
    m_next.hasPosition = true;
    m_next.position = p;
}
void HeadlessPlatform::QueueBackKey() { m_next.back = true; }
void HeadlessPlatform::QueueSubmit() { m_next.submit = true; }
void HeadlessPlatform::QueueNavigation(Navigation where) { m_next.navigation = where; }

}  // namespace engine
