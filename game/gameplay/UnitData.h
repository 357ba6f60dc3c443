// The run-time record a cycle gives a unit for one stage: where it is placed.
// BossData and MonsterData add what the boss or the monster follows.
#pragma once
#include "engine/core/Math.h"

namespace quorvane {

class UnitData {
public:
    UnitData() = default;
    explicit UnitData(engine::Vector3 spawnPos) : SpawnPos(spawnPos) {}
    virtual ~UnitData() = default;

    engine::Vector3 SpawnPos{0, 0, 0};
};

}  // namespace quorvane
