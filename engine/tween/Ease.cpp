/*
 * Turns the linear progress of a tween into eased progress. EvaluateEase is the entry point: it
 * hands the flash family to Flash first, cuts the other curves off at 0 and 1, then computes them
 * in place or, for the elastic ones, in Elastic. No state is kept between calls, so the result
 * depends on the arguments alone. Back and elastic curves leave the range 0 to 1 on their way, and
 * whatever applies the result has to cope with that.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DetMath.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// `period` is in seconds of a tween of `duration` seconds; the curve works in
// fractions of the duration.
float Elastic(Ease ease, float t, float amplitude, float period, float duration) {
    // The defaults are already fractions of the duration, so they are not divided by it. A given
    // period is: 0.6 s in a 2 s tween becomes 0.3.
    if (period <= 0) period = ease == Ease::InOutElastic ? 0.45f : 0.3f;
    else if (duration > 0) period /= duration;
    // The phase shift makes the curve pass through its end points exactly.
    float shift;
    // The sine can't reach 1 with a smaller amplitude, and Asin needs an argument of at most 1.
    // With amplitude 1.70158 and period 0.3 the shift is about 0.03, so wave(0) is about -0.588
    // and OutElastic starts at 1.70158 * -0.588 + 1 = 0.
    if (amplitude < 1) {
        amplitude = 1;
        shift = period / 4;
    } else {
        shift = period / (2 * kPi) * mathf::Asin(1 / amplitude);
    }
    auto wave = [&](float u) { return mathf::Sin((u - shift) * 2 * kPi / period); };
    switch (ease) {
        case Ease::InElastic: {
            const float u = t - 1;
            return -(amplitude * mathf::Exp2(10 * u) * wave(u));
        }
        case Ease::OutElastic: return amplitude * mathf::Exp2(-10 * t) * wave(t) + 1;
        default: {
            // Two half-height curves joined at u = 0, where both give 0.5.
            const float u = 2 * t - 1;
            if (u < 0) return -0.5f * amplitude * mathf::Exp2(10 * u) * wave(u);
            return 0.5f * amplitude * mathf::Exp2(-10 * u) * wave(u) + 1;
        }
    }
}

// The flash family: `count` flashes of equal length, alternately from 0 up to
// 1 and back down, each shaped by the family member's quad curve.
float Flash(Ease ease, float t, float overshoot, float period) {
    // The default overshoot of 1.70158 rounds to 2 flashes: once up, once down, ending on 0.
    const int count = std::max(1, static_cast<int>(std::lround(overshoot)));
    if (t <= 0) return 0;
    const float final = (count % 2 == 1) ? 1.f : 0.f;
    if (t >= 1) return final;

    const float scaled = t * static_cast<float>(count);
    // At t = 0.6 with 2 flashes, scaled is 1.2: index 1, u 0.2. The odd index runs downwards, so
    // an unshaped flash gives 0.8.
    const int index = std::min(count - 1, static_cast<int>(scaled));
    const float u = scaled - static_cast<float>(index);
    float shaped = u;
    switch (ease) {
        case Ease::InFlash: shaped = u * u; break;
        case Ease::OutFlash: shaped = u * (2 - u); break;
        case Ease::InOutFlash: shaped = u < 0.5f ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); break;
        default: break;
    }
    const float raw = (index % 2 == 0) ? shaped : 1 - shaped;

    // Weighting keeps both end points: fading flashes close in on the final
    // value, growing ones start close to the start value.
    const float weight = std::fmax(-1.f, std::fmin(1.f, period));
    // With weight 1 and 2 flashes, the peak at t = 0.5 is halved to 0.5, and at t = 1 nothing is
    // left but the final value.
    if (weight > 0) return final + (raw - final) * (1 - weight * t);
    if (weight < 0) return raw * (1 + weight * (1 - t));
    return raw;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot, float period, float duration) {
    // Must come before the cut-off at 1 below, which would be wrong for an even count of flashes.
    if (ease == Ease::Flash || ease == Ease::InFlash || ease == Ease::OutFlash || ease == Ease::InOutFlash)
        return Flash(ease, t, overshoot, period);
    // The cut-offs also make the ends exact for curves that only come close: InExpo tends to
    // 2^-10, about 0.001, near t = 0. They keep the square roots of the circular curves from going
    // negative too.
    if (t <= 0) return 0;
    if (t >= 1) return 1;

    switch (ease) {
        case Ease::Linear: return t;

        case Ease::InSine: return 1 - mathf::Cos(t * kPi / 2);
        case Ease::OutSine: return mathf::Sin(t * kPi / 2);
        case Ease::InOutSine: return -(mathf::Cos(kPi * t) - 1) / 2;

        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);

        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            const float u = 1 - t;
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        }

        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            const float u = 1 - t;
            return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
        }

        case Ease::InExpo: return mathf::Exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - mathf::Exp2(-10 * t);
        case Ease::InOutExpo: return t < 0.5f ? mathf::Exp2(20 * t - 10) / 2 : (2 - mathf::Exp2(10 - 20 * t)) / 2;

        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            const float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return (1 - std::sqrt(1 - 4 * t * t)) / 2;
            const float u = 2 - 2 * t;
            return (std::sqrt(1 - u * u) + 1) / 2;
        }

        // Below 0 while t < overshoot / (overshoot + 1), about 0.63 by default, with a dip of
        // about 0.1.
        case Ease::InBack: return t * t * ((overshoot + 1) * t - overshoot);
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
        }
        case Ease::InOutBack: {
            // The default overshoot becomes about 2.59 here, as each half is drawn at half height.
            // The halves meet at 0.5.
            const float s = overshoot * 1.525f;
            if (t < 0.5f) {
                const float u = 2 * t;
                return u * u * ((s + 1) * u - s) / 2;
            }
            const float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }

        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: return Elastic(ease, t, overshoot, period, duration);

        // A value added to the enum without a case here plays as linear.
        default: return t;
    }
}

}  // namespace engine
