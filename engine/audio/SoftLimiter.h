// A peak limiter for the master mix: the gain drops at once to what keeps the
// loudest sample of a frame at the ceiling and comes back to 1 smoothly over
// the release time, so many sounds at once are heard a little quieter instead
// of clipped. Works on interleaved float samples (1.0 is full scale) in place.
#pragma once
#include <cstddef>

namespace engine {

class SoftLimiter {
public:
    // `ceiling`: the highest magnitude let through (0.89 is -1 dBFS).
    explicit SoftLimiter(int sampleRate, float ceiling = 0.89f, float releaseSeconds = 0.25f);

    void Process(float* samples, size_t frames, int channels);
    float Gain() const { return m_gain; }
    float Ceiling() const { return m_ceiling; }

private:
    float m_ceiling;
    float m_release;  // the share of the way back to the wanted gain taken per frame
    float m_gain = 1;
};

}  // namespace engine
