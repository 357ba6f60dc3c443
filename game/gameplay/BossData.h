// What the cycle chose for the stage's boss: its designer-set definition, the
// extra hit points of the bonus-attack effect, and whether it is the bonus
// stage's gold boss (each hit pays a coin).
#pragma once
#include "game/data/BossDefinition.h"
#include "game/gameplay/UnitData.h"

namespace quorvane {

class BossData : public UnitData {
public:
    BossData() = default;
    // RewardGold is the definition's hp for a gold boss and 0 otherwise.
    BossData(engine::Vector3 spawnPos, BossDefinition bossDefinition, bool isGoldBoss, int addHp = 0);

    bool IsGoldBoss = false;
    int RewardGold = 0;
    BossDefinition bossData;
    int addHp = 0;

    int maxHp() const { return bossData.hp + addHp; }
};

}  // namespace quorvane
