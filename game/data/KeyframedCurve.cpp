/*
 * Builds two-key curves and evaluates a curve by finding the segment around t and blending the
 * values and slopes at its ends; the search relies on the keys being in time order.
 */
#include "game/data/KeyframedCurve.h"

#include <cstddef>

namespace quorvane {

KeyframedCurve KeyframedCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times give slope 0 instead of a division by zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return KeyframedCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

KeyframedCurve KeyframedCurve::Constant(float t0, float t1, float v) {
    return KeyframedCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

float KeyframedCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The segment [k0, k1] that holds t.
    size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const Keyframe& k0 = keys[i - 1];
    const Keyframe& k1 = keys[i];
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Slopes are per unit of time, so dt scales them to the 0 to 1 range of s. Halfway along
    // Linear(0, 0, 2, 4) the sum is 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * k0.value + h10 * dt * k0.outSlope + h01 * k1.value + h11 * dt * k1.inSlope;
}

}  // namespace quorvane
