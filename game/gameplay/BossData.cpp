/*
 * Fills in the boss's data; by declaration order RewardGold reads hp before bossDefinition is
 * moved into bossData.
 */
#include "game/gameplay/BossData.h"

#include <utility>

namespace quorvane {

BossData::BossData(engine::Vector3 spawnPos, BossDefinition bossDefinition, bool isGoldBoss, int addHp_)
    : UnitData(spawnPos),
      IsGoldBoss(isGoldBoss),
      RewardGold(isGoldBoss ? bossDefinition.hp : 0),
      bossData(std::move(bossDefinition)),
      addHp(addHp_) {}

}  // namespace quorvane
