// The gameplay field with the helpers that spawn and ready bosses and monsters
// as the cycles do, shared by the unit and army tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/data/SpawnMaster.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/Monster_v2.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

namespace gameplay_test {

using namespace quorvane;
using engine::Vector3;

// Positions and angles that come out of float trigonometry are compared within this margin rather
// than for exact equality.
constexpr float kEps = 1e-3f;

class UnitFixture : public GameplayFixture {
protected:
    static BossDefinition Definition(int hp, std::vector<float> angles, bool randomAngles = false) {
        BossDefinition d;
        d.hp = hp;
        d.armySpawnAngles = std::move(angles);
        d.isRandomSapwnAngles = randomAngles;
        return d;
    }

    // A boss from the pool, given its data and readied, as the cycles do it.
    Boss_v2* SpawnBoss(BossDefinition definition, bool gold = false, std::string key = "boss_normal_1") {
        // The game manager and the boss below get this same BossData object, not one copy each.
        auto data = std::make_shared<BossData>(Vector3(0, 4, 0), std::move(definition), gold);
        Boss_v2* boss = nullptr;
        EXPECT_TRUE(SpawnMaster::TrySpawnComponent(key, data->SpawnPos, 0, boss));
        // The EXPECT above only records a failed spawn, and gtest's ASSERT cannot be used in a
        // function that returns a value. So null goes back to the test, which checks it before
        // using the boss.
        if (!boss) return nullptr;
        gm->SetCurBossData(data);
        EXPECT_TRUE(boss->SetData(data));
        // Ready comes last because it places the ring from the data: without data it places no
        // armies.
        boss->Ready();
        return boss;
    }

    Monster_v2* SpawnMonster(Boss_v2* boss, BossMonsterEntry entry) {
        auto data = std::make_shared<MonsterData>(Vector3(0, 0, 0), std::move(entry));
        Monster_v2* monster = nullptr;
        EXPECT_TRUE(SpawnMaster::TrySpawnComponent("monster_1", data->SpawnPos, 0, monster));
        if (!monster) return nullptr;
        gm->SetCurMonsterData(data);
        EXPECT_TRUE(monster->SetData(data));
        // The boss is handed over before Ready, as the monster's armies stand on that boss's ring
        // and name it as their owner.
        monster->SetMonsterData(boss);
        monster->Ready();
        return monster;
    }

    static BulletAttackInfo_v2 HitAt(Vector3 p) { return BulletAttackInfo_v2{p}; }

    static std::vector<float> Angles(const std::vector<engine::Ref<Army_v2>>& armys) {
        std::vector<float> out;
        // Wrapping makes -30 and 330 compare equal. No wrapped angle is negative, so -1 marks an
        // entry that holds no army.
        for (const auto& a : armys) out.push_back(a ? engine::mathf::Repeat360(a->Angle) : -1.f);
        return out;
    }
};

// The margin applies to each axis by itself, not to the distance between the two points.
inline void ExpectNear(Vector3 actual, Vector3 expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

}  // namespace gameplay_test
