// Ease curves for tweens: each maps the linear progress t of a tween (0 at its
// start, 1 at its end) to the progress of its value. Every curve maps 0 to 0
// and 1 to 1, except the flash family, which ends on 0 after an even count of
// flashes (back on the start value) and on 1 after an odd count.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

// Back: how far the curve overshoots. Elastic: the amplitude of the swing.
// Elastic eases take the same default as Back, 1.70158, as the common game
// tween libraries do: the game's pops (the combo counter's OutElastic) were
// made with it, so it stays.
constexpr float kDefaultOvershoot = 1.70158f;

// Evaluates `ease` at t in [0, 1] of a tween lasting `duration` seconds.
//  overshoot: Back overshoot, Elastic amplitude, or the number of flashes of
//             the flash family (rounded, at least 1).
//  period:    Elastic period in seconds (0 picks the usual 0.3 of the
//             duration, 0.45 for InOutElastic);
//             flash weighting in [-1, 1]: 0 every flash at full strength,
//             1 flashes fading out towards the end, -1 growing from the start.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0, float duration = 1);

}  // namespace engine
