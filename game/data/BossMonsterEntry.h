// The monster that accompanies a boss on boss stages: its hit points, the
// angles of its armies and the pattern sequence it turns by (may be empty).
#pragma once
#include <vector>

#include "game/data/PatternSequenceDefinition.h"

namespace quorvane {

struct BossMonsterEntry {
    int hp = 0;
    std::vector<float> armySpawnAngles;
    PatternSequenceDefinition patternSequenceData;
};

}  // namespace quorvane
