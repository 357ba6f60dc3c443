/*
 * Scales each frame by one gain shared by its channels, which keeps the stereo balance, and
 * carries that gain from call to call so that a release runs on across buffers.
 */
#include "engine/audio/SoftLimiter.h"

#include <cmath>

namespace engine {

SoftLimiter::SoftLimiter(int sampleRate, float ceiling, float releaseSeconds)
    : m_ceiling(ceiling),
      m_release(1.f - std::exp(-1.f / (static_cast<float>(sampleRate > 0 ? sampleRate : 44100) *
                                       (releaseSeconds > 0 ? releaseSeconds : 0.25f)))) {}

void SoftLimiter::Process(float* samples, size_t frames, int channels) {
    if (channels <= 0) return;
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<size_t>(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::fmax(peak, std::fabs(frame[c]));
        // With a ceiling of 0.89, a peak of 1.78 asks for a gain of 0.5; a silent frame asks for 1
        // without dividing by zero.
        const float wanted = peak > m_ceiling ? m_ceiling / peak : 1.f;
        // Down at once (nothing passes the ceiling), back up smoothly.
        m_gain = wanted < m_gain ? wanted : m_gain + (wanted - m_gain) * m_release;
        for (int c = 0; c < channels; ++c) frame[c] *= m_gain;
    }
}

}  // namespace engine
