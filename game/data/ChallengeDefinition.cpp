/*
 * Finds sets and stages by position and counts stages. Indices start at 0, and the pointers handed
 * out lead into this definition's own lists, so they last only while those lists are unchanged.
 */
#include "game/data/ChallengeDefinition.h"

namespace quorvane {

bool ChallengeDefinition::TryStageSetData(int stageSetIdx, const ChallengeStageSetData*& data) const {
    data = nullptr;
    if (stageSetIdx < 0 || static_cast<size_t>(stageSetIdx) >= stageSetDatas.size()) return false;
    data = &stageSetDatas[static_cast<size_t>(stageSetIdx)];
    return true;
}

bool ChallengeDefinition::TryGetStageData(int stageSetIdx, int stageIdx, const ChallengeStageData*& data) const {
    data = nullptr;
    const ChallengeStageSetData* set = nullptr;
    if (!TryStageSetData(stageSetIdx, set)) return false;
    if (stageIdx < 0 || static_cast<size_t>(stageIdx) >= set->stageDatas.size()) return false;
    data = &set->stageDatas[static_cast<size_t>(stageIdx)];
    return true;
}

int ChallengeDefinition::GetStageCount(int setIdx) const {
    // setIdx may equal the number of sets, which gives the total. With sets of 5 stages each,
    // setIdx 2 gives 10.
    if (setIdx < 1 || static_cast<size_t>(setIdx) > stageSetDatas.size()) return 0;
    int count = 0;
    for (int i = 0; i < setIdx; ++i) count += static_cast<int>(stageSetDatas[static_cast<size_t>(i)].stageDatas.size());
    return count;
}

}  // namespace quorvane
