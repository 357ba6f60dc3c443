#include "game/data/PatternSequenceController.h"

#include <cmath>

namespace quorvane {

PatternSequenceController::PatternSequenceController(PatternSequenceDefinition sequence) : data(std::move(sequence)) {
    // The walk below passes patterns while the time left reaches their length;
    // it ends only when one round of the sequence takes time. A sequence that
    // takes none (or runs backwards) would never end it, so it does not turn.
    float cycle = 0;
    bool negative = false;
    for (const auto& pattern : data.sequence) {
        cycle += pattern.totalLength();
        if (pattern.totalLength() < 0) negative = true;
    }
    m_playable = !data.sequence.empty() && !negative && cycle > 0;
    m_roundLength = cycle;
}

const PatternDefinition& PatternSequenceController::curPatternData() const {
    static const PatternDefinition kNone;
    if (curSequenceIdx < 0 || static_cast<size_t>(curSequenceIdx) >= data.sequence.size()) return kNone;
    return data.sequence[static_cast<size_t>(curSequenceIdx)];
}

engine::Vector3 PatternSequenceController::Update(float deltaTime) {
    if (!m_playable) return {0, 0, 0};
    // A frame time that is no number of seconds (NaN, infinite) would stick in
    // curSequenceTime for good, or never end the walk: such a frame turns nothing.
    if (!std::isfinite(deltaTime)) return {0, 0, 0};
    const int count = static_cast<int>(data.sequence.size());
    // 1. the time inside the current pattern after this frame
    float a = curSequenceTime + deltaTime;
    // Whole rounds of the sequence bring the walk back to the same pattern, so
    // they are dropped at once. The same place as walking them one pattern at a
    // time, but a sequence far shorter than a frame no longer stalls the walk
    // (a - length can round back to a) or costs a step per pattern passed.
    if (a >= m_roundLength) a = std::fmod(a, m_roundLength);
    // 2. pass every pattern that this time reaches beyond (zero-length ones included)
    while (a >= curPatternData().totalLength()) {
        a -= curPatternData().totalLength();
        curSequenceIdx = (curSequenceIdx + 1) % count;
    }
    // 3. the time into the current pattern
    curSequenceTime = a;
    // 4. the pattern's speed at that time
    const float s = curPatternData().GetSpeedBytime(curSequenceTime);
    // 5. the turn of this frame, in the pattern's direction
    float x = s * deltaTime * 100;
    if (!curPatternData().dirToRight) x = -x;
    return {x, 0, 0};
}

}  // namespace quorvane
