// The boss's walk that sends the ring at the character after a lost stage.
// Every free army is locked and sent, and the walk waits after each one (5 s
// less 0.1 s per army on the boss's ring, 0.1 s on the monster's); a normal
// army sent starts a new walk at once, a gold army ignores being sent and
// stays where it is, so the rest of the ring leaves only after that wait.
// GameOver comes 1 s after the last walk finds nothing left, exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

struct WalkCase {
    const char* what;
    std::vector<float> bossAngles;  // the normal armies of the boss's ring; the first is the one touched
    std::vector<size_t> goldAt;     // places of gold armies put into the boss's ring
    std::vector<float> monsterAngles;
    bool monsterGoldFirst;  // the monster's ring starts with a gold army
    // Frames, from the first army the walk sends, at which each other army
    // leaves the ring (boss's ring then monster's, in ring order), and of GameOver.
    std::vector<int> departures;
    int gameOver;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class GoldArmyWalk : public gameplay_test::UnitFixture, public testing::WithParamInterface<WalkCase> {
protected:
    // Puts a new gold army (made by the boss, as every army is) at place `at` of a ring.
    static void InsertGold(Boss_v2* boss, std::vector<engine::Ref<Army_v2>>& ring, size_t at, float angle) {
        Army_v2* gold = boss->CreateArmy(Boss_v2::kGoldArmyKey, angle);
        ASSERT_TRUE(gold);
        ring.insert(ring.begin() + static_cast<std::ptrdiff_t>(at), engine::Ref<Army_v2>(gold));
    }
};

INSTANTIATE_TEST_SUITE_P(Rings, GoldArmyWalk,
                         testing::Values(
                             // every normal army leaves in one frame
                             WalkCase{"noGold", {0, 90, 180}, {}, {}, false, {0, 0}, 60},
                             // normal, gold, normal: the gold army holds the walk 4.9 s
                             WalkCase{"goldBetween", {0, 180}, {1}, {}, false, {0, 294}, 354},
                             // two gold armies in a row: 4.9 s, then 4.8 s
                             WalkCase{"twoGolds", {0, 180}, {1, 2}, {}, false, {0, 294, 582}, 642},
                             // the monster's ring waits 0.1 s after its gold army
                             WalkCase{"goldOnTheMonster", {0, 90}, {}, {45}, true, {0, 0, 6}, 66}),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.what); });

TEST_P(GoldArmyWalk, EachArmyLeavesAndTheGameIsOverWhenTheWaitsSay) {
    const WalkCase& c = GetParam();
    UserInfo::Instance()->SetTutorialFlag(ETutorialFlag::IngameTutorial_2);
    gm->StageLevel = 2;  // no second attack
    Boss_v2* boss = SpawnBoss(Definition(10, c.bossAngles));
    ASSERT_TRUE(boss);
    Monster_v2* monster = nullptr;
    if (!c.monsterAngles.empty()) {
        monster = SpawnMonster(boss, BossMonsterEntry{3, c.monsterAngles, {}});
        ASSERT_TRUE(monster);
        if (c.monsterGoldFirst) InsertGold(boss, monster->armys, 0, 300);
    }
    for (size_t at : c.goldAt) InsertGold(boss, boss->armys, at, 10.f + 20.f * static_cast<float>(at));
    gm->SetBulletCount(10);
    gm->isLocked = false;
    Frames(1);

    const engine::Ref<Army_v2> touched = boss->Armys()[0];
    std::vector<engine::Ref<Army_v2>> others(boss->Armys().begin() + 1, boss->Armys().end());
    if (monster) others.insert(others.end(), monster->Armys().begin(), monster->Armys().end());
    ASSERT_EQ(others.size(), c.departures.size());
    touched->Attacked(BulletAttackInfo_v2{touched->transform().Position()});

    // the flash and the slow motion run; then the walk sends army after army
    std::vector<int> left(others.size(), -1);
    std::map<size_t, Vector3> goldPlaces;  // where on its boss each gold army was locked
    int first = -1, gameOver = -1;
    const int before = gm->GameOverCount();
    for (int frame = 0; frame < 60 * 20 && gameOver < 0; ++frame) {
        Frames(1);
        for (size_t i = 0; i < others.size(); ++i)
            if (left[i] < 0 && (!others[i] || others[i]->isLocked)) {
                if (first < 0) first = frame;
                left[i] = frame - first;
                if (others[i] && others[i]->ArmyType() == EArmyType::Gold)
                    goldPlaces[i] = others[i]->transform().LocalPosition();
            }
        if (gm->GameOverCount() != before) gameOver = frame - first;
    }
    EXPECT_EQ(left, c.departures);
    EXPECT_EQ(gameOver, c.gameOver);
    EXPECT_TRUE(gm->Character->isDie);
    // a gold army stays where it was locked and never flies
    for (const auto& [i, place] : goldPlaces) {
        ASSERT_TRUE(others[i]);
        gameplay_test::ExpectNear(others[i]->transform().LocalPosition(), place, 1e-4f);
    }
    Frames(60 * 10);
    EXPECT_EQ(gm->GameOverCount(), before + 1);
}

}  // namespace
