// One segment of a boss's turning: a start delay, a speed curve over time, an
// end delay, a speed multiplier and a direction.
#pragma once
#include "game/data/KeyframedCurve.h"

namespace quorvane {

class PatternDefinition {
public:
    float startDelay = 0;
    float endDelay = 0;
    float speed = 1;
    bool dirToRight = false;
    // The constant 1 over one second.
    KeyframedCurve speedCurve = KeyframedCurve({{0, 1, 0, 0}, {1, 1, 0, 0}});

    // The time of the curve's last key (0 for a curve without keys).
    float duration() const;
    // startDelay + duration + endDelay.
    float totalLength() const;
    // The curve at (time clamped to [0, totalLength]) - startDelay, times speed.
    float GetSpeedBytime(float time) const;
};

}  // namespace quorvane
