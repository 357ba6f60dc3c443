// Walks a pattern sequence frame by frame and answers the angle step of each
// frame. One per boss (and per monster whose entry has a sequence); never reset.
#pragma once
#include "engine/core/Math.h"
#include "game/data/PatternSequenceDefinition.h"

namespace quorvane {

class PatternSequenceController {
public:
    PatternSequenceDefinition data;
    int curSequenceIdx = 0;
    float curSequenceTime = 0;

    PatternSequenceController() = default;
    explicit PatternSequenceController(PatternSequenceDefinition sequence);

    // sequence[curSequenceIdx]; a default pattern when the sequence has none.
    const PatternDefinition& curPatternData() const;
    // A sequence with at least one pattern, none of negative length, and a
    // positive length in all. Any other sequence stands still.
    bool IsPlayable() const { return m_playable; }

    // Advances by one frame; x of the answer is the frame's angle step in
    // degrees (a speed factor of 1 turns 100 degrees per second).
    engine::Vector3 Update(float deltaTime);

private:
    bool m_playable = false;
    float m_roundLength = 0;  // the total length of one round of the sequence
};

}  // namespace quorvane
