// What the cycle chose for a boss stage's monster: the boss definition's
// monster entry (hit points, army angles, pattern sequence).
#pragma once
#include <utility>

#include "game/data/BossMonsterEntry.h"
#include "game/gameplay/UnitData.h"

namespace quorvane {

class MonsterData : public UnitData {
public:
    MonsterData() = default;
    MonsterData(engine::Vector3 spawnPos, BossMonsterEntry entry) : UnitData(spawnPos), monsterData(std::move(entry)) {}

    BossMonsterEntry monsterData;

    int maxHp() const { return monsterData.hp; }
};

}  // namespace quorvane
