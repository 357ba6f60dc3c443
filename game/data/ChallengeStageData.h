// One stage of a challenge set: its type, the boss look, the monster look of a
// Boss stage, and the boss definition given directly.
#pragma once
#include <string>

#include "game/core/GameTypes.h"
#include "game/data/BossDefinition.h"

namespace quorvane {

struct ChallengeStageData {
    EStageType stageType = EStageType::Normal;
    std::string bossTemplateKey;
    std::string monsterTemplateKey;
    BossDefinition bossData;
};

}  // namespace quorvane
