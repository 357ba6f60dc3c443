#include "game/data/PatternSequenceController.h"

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
}

const PatternDefinition& PatternSequenceController::curPatternData() const {
    static const PatternDefinition kNone;
    if (curSequenceIdx < 0 || static_cast<size_t>(curSequenceIdx) >= data.sequence.size()) return kNone;
    return data.sequence[static_cast<size_t>(curSequenceIdx)];
}

engine::Vector3 PatternSequenceController::Update(float deltaTime) {
    if (!m_playable) return {0, 0, 0};
    const int count = static_cast<int>(data.sequence.size());
    // 1. the time inside the current pattern after this frame
    float a = curSequenceTime + deltaTime;
    // 2. pass every pattern that this time reaches beyond (zero-length ones included)
    while (a >= curPatternData().totalLength()) {
        a -= curPatternData().totalLength();
        curSequenceIdx = (curSequenceIdx + 1) % count;
    }
    // 3.
    curSequenceTime = a;
    // 4.
    const float s = curPatternData().GetSpeedBytime(curSequenceTime);
    // 5.
    float x = s * deltaTime * 100;
    if (!curPatternData().dirToRight) x = -x;
    return {x, 0, 0};
}

}  // namespace quorvane
