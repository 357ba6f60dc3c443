// The boss's walk that sends the ring at the character after a lost stage:
// gold armies anywhere on the boss's or the monster's ring are locked where
// they are without holding the walk up, every normal army leaves in the same
// frame, and GameOver is called exactly once.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GoldArmy.h"
#include "game/gameplay/Monster_v2.h"
#include "game/profile/UserInfo.h"
#include "tests/game/gameplay/support/UnitFixture.h"

using namespace quorvane;
using engine::Vector3;

namespace {

struct RingCase {
    const char* what;
    std::vector<size_t> goldAt;  // places of gold armies on the boss's ring
    bool monsterGold;            // the monster's ring starts with a gold army
};

class GoldArmyWalk : public gameplay_test::UnitFixture, public testing::WithParamInterface<RingCase> {
protected:
    // Puts a new gold army (made by the boss, as every army is) at place `at` of a ring.
    static void InsertGold(Boss_v2* boss, std::vector<engine::Ref<Army_v2>>& ring, size_t at, float angle) {
        Army_v2* gold = boss->CreateArmy(Boss_v2::kGoldArmyKey, angle);
        ASSERT_TRUE(gold);
        ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(at), engine::Ref<Army_v2>(gold));
    }
};

INSTANTIATE_TEST_SUITE_P(Rings, GoldArmyWalk,
                         testing::Values(RingCase{"noGold", {}, false}, RingCase{"goldFirst", {0}, false},
                                         RingCase{"goldBetween", {1, 3}, false}, RingCase{"goldEverywhere", {0, 2, 4, 6}, true}),
                         [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.what); });

TEST_P(GoldArmyWalk, EveryNormalArmyLeavesAtOnceAndTheGameIsOverOnce) {
    UserInfo::Instance()->SetTutorialFlag(ETutorialFlag::IngameTutorial_2);
    gm->StageLevel = 2;
    Boss_v2* boss = SpawnBoss(Definition(10, {0, 90, 180, 270}));
    ASSERT_TRUE(boss);
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {45, 135}, {}});
    ASSERT_TRUE(monster);
    for (size_t at : GetParam().goldAt) InsertGold(boss, boss->armys, at, 10.f + 20.f * static_cast<float>(at));
    if (GetParam().monsterGold) InsertGold(boss, monster->armys, 0, 300);
    gm->SetBulletCount(10);
    gm->isLocked = false;
    Frames(1);

    std::vector<engine::Ref<Army_v2>> normals, golds;
    std::vector<Vector3> goldPlaces;
    for (const auto* ring : {&boss->Armys(), &monster->Armys()})
        for (const auto& a : *ring) {
            if (a->ArmyType() == EArmyType::Gold) {
                golds.push_back(a);
                goldPlaces.push_back(a->transform().Position());
            } else {
                normals.push_back(a);
            }
        }
    ASSERT_EQ(golds.size(), GetParam().goldAt.size() + (GetParam().monsterGold ? 1 : 0));
    Army_v2* touched = nullptr;
    for (const auto& a : boss->Armys())
        if (a->ArmyType() == EArmyType::Normal) touched = a.Get();
    touched->Attacked(BulletAttackInfo_v2{touched->transform().Position()});

    // the slow motion runs; then every normal army is sent in one frame
    int frames = 0;
    auto allSent = [&] {
        return std::all_of(normals.begin(), normals.end(), [](const engine::Ref<Army_v2>& a) { return !a || a->isLocked; });
    };
    auto anyOtherSent = [&] {
        return std::any_of(normals.begin(), normals.end(),
                           [&](const engine::Ref<Army_v2>& a) { return a && a.Get() != touched && a->isLocked; });
    };
    while (!anyOtherSent() && frames < 300) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 300);
    EXPECT_TRUE(allSent());
    for (size_t i = 0; i < golds.size(); ++i) {
        ASSERT_TRUE(golds[i]);
        EXPECT_TRUE(golds[i]->isLocked);
        gameplay_test::ExpectNear(golds[i]->transform().Position(), goldPlaces[i], 0.05f);
    }

    // 0.5 s of flight, then 1 s after the last army left: one GameOver, and no more later
    const int before = gm->GameOverCount();
    int toGameOver = -1;
    for (int i = 1; i <= 120 && toGameOver < 0; ++i) {
        Frames(1);
        if (gm->GameOverCount() != before) toGameOver = i;
    }
    EXPECT_EQ(toGameOver, 60);
    EXPECT_TRUE(gm->Character->isDie);
    Frames(60 * 10);
    EXPECT_EQ(gm->GameOverCount(), before + 1);
}

}  // namespace
