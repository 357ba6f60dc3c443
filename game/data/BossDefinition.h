// How strong a boss is, where its armies stand, how it turns, and the monster
// that goes with it on boss stages.
#pragma once
#include <vector>

#include "game/data/BossMonsterEntry.h"
#include "game/data/PatternSequenceDefinition.h"

namespace quorvane {

class BossDefinition {
public:
    int hp = 0;
    bool isRandomSapwnAngles = false;
    std::vector<float> armySpawnAngles;
    PatternSequenceDefinition patternSequenceData;
    std::vector<BossMonsterEntry> monsterDatas;

    // Entry idx of monsterDatas (callers pass 0); an empty entry (hp 0, no
    // angles, no sequence) when there is no such entry.
    BossMonsterEntry GetMonsterData(int idx) const;
};

}  // namespace quorvane
