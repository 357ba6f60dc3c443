// A challenge: its id and its sets of stages in play order.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "game/data/ChallengeStageSetData.h"

namespace quorvane {

class ChallengeDefinition {
public:
    // The most sets a challenge can play (the challenge screen starts set 30 at
    // the latest); the loader refuses more.
    static constexpr int kMaxStageSets = 30;

    std::string id;
    std::vector<ChallengeStageSetData> stageSetDatas;

    const std::string& Id() const { return id; }
    const std::vector<ChallengeStageSetData>& StageSetDatas() const { return stageSetDatas; }

    // Set stageSetIdx; false with `data` set to nullptr when there is no such set.
    bool TryStageSetData(int stageSetIdx, const ChallengeStageSetData*& data) const;
    // Stage stageIdx of set stageSetIdx; false with nullptr when either is missing.
    bool TryGetStageData(int stageSetIdx, int stageIdx, const ChallengeStageData*& data) const;
    // The number of stages in the sets before setIdx; 0 when setIdx is below 1
    // or beyond the number of sets.
    int GetStageCount(int setIdx) const;
};

}  // namespace quorvane
