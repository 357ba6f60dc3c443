/*
 * Answers how long a pattern lasts and how fast it turns at a given time.
 */
#include "game/data/PatternDefinition.h"

#include "engine/core/Math.h"

namespace quorvane {

float PatternDefinition::duration() const { return speedCurve.keys.empty() ? 0.f : speedCurve.keys.back().time; }

float PatternDefinition::totalLength() const { return startDelay + duration() + endDelay; }

float PatternDefinition::GetSpeedBytime(float time) const {
    const float t = engine::mathf::Clamp(time, 0, totalLength());
    // With startDelay 2, time 1.5 asks the curve for -0.5, ahead of a first key at 0.
    return speedCurve.Evaluate(t - startDelay) * speed;
}

}  // namespace quorvane
