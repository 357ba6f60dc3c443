// One set of a challenge: its stages in play order (five; the last, index 4,
// is the set's boss stage).
#pragma once
#include <vector>

#include "game/data/ChallengeStageData.h"

namespace quorvane {

class ChallengeStageSetData {
public:
    std::vector<ChallengeStageData> stageDatas;
    const std::vector<ChallengeStageData>& StageDatas() const { return stageDatas; }
};

}  // namespace quorvane
