// Bosses and monsters on a headless field: the initial ring, hits and the
// armies they leave, the gold boss, the monster's swing and death, the gold
// transformation, and the boss's walk that sends the ring at the character.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "game/core/Helper.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/hud/HpUI.h"
#include "game/profile/UserInfo.h"
#include "game/root/SimHooks.h"
#include "game/screens/UIManager_Game.h"
#include "tests/game/gameplay/support/UnitFixture.h"

using namespace quorvane;
using engine::Vector3;

namespace {

class UnitField : public gameplay_test::UnitFixture {};
using gameplay_test::ExpectNear;
using gameplay_test::kEps;

TEST_F(UnitField, ReadiedBossRegistersAndPlacesItsRingOnTheShield) {
    Boss_v2* boss = SpawnBoss(Definition(5, {0, 120, 240}));
    ASSERT_TRUE(boss);
    EXPECT_EQ(gm->CurBoss(), boss);
    EXPECT_EQ(boss->hitCount, 0);
    EXPECT_FLOAT_EQ(boss->ShieldCollider()->radius, 2.6f);
    // The ring lies 1 unit outside the shield: 2.6 + 1 = 3.6.
    EXPECT_FLOAT_EQ(boss->ArmyPosRadius(), 3.6f);
    // Without the random flag the offset stays 0, so the angles read back exactly as the
    // definition gave them.
    EXPECT_EQ(boss->AddRndRangle, 0);
    EXPECT_EQ(Angles(boss->Armys()), (std::vector<float>{0, 120, 240}));
    for (const auto& army : boss->Armys()) {
        EXPECT_EQ(army->gameObject()->Parent(), boss->gameObject());
        EXPECT_EQ(army->OwnerBoss.Get(), boss);
        ExpectNear(army->transform().Position(), Vector3(0, 4, 0) + Helper::RoundPosV3(army->Angle, 3.6f));
    }

    // the ring follows the shield
    boss->ShieldRender()->transform().SetRotationZ(90);
    Frames(1);
    // The quarter turn carries the army at 0 degrees to the top, y = 4 + 3.6 = 7.6, and the one at
    // 120 to 120 + 90 = 210 on screen. Their own Angle values are relative to the shield.
    ExpectNear(boss->Armys()[0]->transform().Position(), Vector3(0, 4 + 3.6f, 0));
    ExpectNear(boss->Armys()[1]->transform().Position(), Vector3(0, 4, 0) + Helper::RoundPosV3(210, 3.6f));
}

TEST_F(UnitField, RandomSpawnAnglesShiftTheWholeRingByOneWholeDegreeOffset) {
    Boss_v2* boss = SpawnBoss(Definition(5, {0, 120, 240}, true));
    ASSERT_TRUE(boss);
    const float offset = boss->AddRndRangle;
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, 360);
    // A value equal to its own floor has no fraction, so the offset is a whole number of degrees.
    EXPECT_EQ(offset, std::floor(offset));
    ASSERT_EQ(boss->Armys().size(), 3u);
    // Angle is compared unwrapped: with an offset of 200 the third army holds 240 + 200 = 440, not
    // 80. That is why this loop does not go through Angles().
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(boss->Armys()[i]->Angle, 120.f * static_cast<float>(i) + offset);
}

TEST_F(UnitField, ABossHitCountsScoresAndLeavesAnArmyWhereItStruck) {
    Boss_v2* boss = SpawnBoss(Definition(5, {0, 120}));
    ASSERT_TRUE(boss);
    // With the shield turned, the angle on screen and the angle along the shield differ, so a
    // mix-up of the two shows in the checks below.
    boss->ShieldRender()->transform().SetRotationZ(30);
    // The point on the shield's edge straight below the boss, which is 270 degrees on screen.
    const Vector3 below = Vector3(0, 4, 0) + Vector3(0, -2.6f, 0);

    boss->Attacked(HitAt(below));

    EXPECT_EQ(boss->hitCount, 1);
    EXPECT_EQ(gm->CurCombo, 1);
    // A hit on a normal boss is worth one point and no gold.
    EXPECT_EQ(gm->CurScore, 1);
    EXPECT_EQ(gm->CurTakeGold, 0);
    EXPECT_EQ(CountSfx("Boss_Hit_1"), 1);
    ASSERT_EQ(boss->Armys().size(), 3u);
    // The struck point is at 270 on screen and the shield has turned 30, so the army is stored at
    // 270 - 30 = 240.
    EXPECT_NEAR(engine::mathf::Repeat360(boss->Armys().back()->Angle), 240.f, kEps);
    // exactly where the projectile struck: straight below the boss
    ExpectNear(boss->Armys().back()->transform().Position(), Vector3(0, 4 - 3.6f, 0));
    Frames(1);
    // After a frame the army must still be there: 240 along the shield plus the 30 of the turn
    // gives 270 again. Had the screen angle been stored, it would have jumped to 300.
    ExpectNear(boss->Armys().back()->transform().Position(), Vector3(0, 4 - 3.6f, 0));
}

TEST_F(UnitField, AGoldBossPaysACoinForEveryHit) {
    const int coins = UserInfo::Instance()->Coin();
    Boss_v2* boss = SpawnBoss(Definition(4, {}), true, "boss_3_1");
    ASSERT_TRUE(boss);
    EXPECT_TRUE(boss->IsGoldBoss());
    // The reward equals the boss's hit points, one coin for each of its 4 hits.
    EXPECT_EQ(boss->RewardGold(), 4);

    boss->Attacked(HitAt({1, 1, 0}));
    boss->Attacked(HitAt({-1, 1, 0}));

    EXPECT_EQ(boss->hitCount, 2);
    EXPECT_EQ(gm->CurTakeGold, 2);
    // The coins reach the profile at once with the hit; no frame runs between the hits and this
    // check.
    EXPECT_EQ(UserInfo::Instance()->Coin(), coins + 2);
    EXPECT_EQ(ui->TakeGoldParticleCount(), 2);
    // The particle starts where the hit landed, so after two hits the second point is the one
    // remembered.
    ExpectNear(ui->LastTakeGoldParticlePos(), {-1, 1, 0});
    EXPECT_EQ(CountSfx("Boss_Hit_2"), 2);
    // A gold boss has its own hit sound in place of the normal one, not on top of it.
    EXPECT_EQ(CountSfx("Boss_Hit_1"), 0);
    EXPECT_EQ(boss->Armys().size(), 2u);
}

TEST_F(UnitField, AMonsterDiesOnItsLastHitWithItsArmiesWhileTheBossKeepsHis) {
    Boss_v2* boss = SpawnBoss(Definition(10, {0, 180}));
    ASSERT_TRUE(boss);
    // Three hits to kill, and two armies at 90 and 270, between the boss's own at 0 and 180.
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {90, 270}, {}});
    ASSERT_TRUE(monster);
    EXPECT_EQ(gm->CurMonster(), monster);
    // the monster's armies sit on the boss's ring but are not in the boss's list
    EXPECT_EQ(Angles(monster->Armys()), (std::vector<float>{90, 270}));
    // The owner is the boss, although the army is listed by the monster.
    EXPECT_EQ(monster->Armys()[0]->OwnerBoss.Get(), boss);
    EXPECT_EQ(boss->Armys().size(), 2u);
    ASSERT_TRUE(monster->HpUI());
    EXPECT_EQ(monster->HpUI()->Target(), monster->gameObject());
    EXPECT_EQ(monster->HpUI()->gameObject()->Parent(), ui->MidCanvas());
    // These references are taken while the monster lives. They turn false when their object is
    // destroyed, which a raw pointer could not show.
    const engine::Ref<Army_v2> monsterArmy = monster->Armys()[0];
    const engine::ObjectRef monsterObject = monster->gameObject();
    const engine::ObjectRef counterObject = monster->HpUI()->gameObject();

    for (int hit = 1; hit <= 2; ++hit) {
        monster->Attacked(HitAt(monster->transform().Position()));
        EXPECT_EQ(monster->hitCount, hit);
        // The counter shows the hits still needed: 2 after the first hit, 1 after the second.
        EXPECT_EQ(monster->HpUI()->Hp(), 3 - hit);
    }
    EXPECT_EQ(gm->CurMonster(), monster);
    monster->Attacked(HitAt(monster->transform().Position()));
    // The third hit unregisters the monster at once, before a frame has run. Its object and armies
    // are checked only after the next frame.
    EXPECT_EQ(gm->CurMonster(), nullptr);
    EXPECT_FALSE(counterObject->activeSelf());  // back in the pool
    Frames(1);

    EXPECT_FALSE(monsterObject);
    EXPECT_FALSE(monsterArmy);
    // The boss still lists both armies, and the loop below makes sure that neither entry has gone
    // empty.
    EXPECT_EQ(boss->Armys().size(), 2u);
    for (const auto& army : boss->Armys()) EXPECT_TRUE(army);
    // monster hits make combo, not score, and leave no army
    EXPECT_EQ(gm->CurCombo, 3);
    EXPECT_EQ(gm->CurScore, 0);
    EXPECT_EQ(CountSfx("Monster_Hit_1"), 3);
}

TEST_F(UnitField, TheMonsterSwingsBetweenItsEndsOnceEveryTwoPiSeconds) {
    Boss_v2* boss = SpawnBoss(Definition(10, {}));
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {}, {}});
    ASSERT_TRUE(monster);
    // The swing reaches a third of the camera's orthographic size to each side, so the expected
    // ends follow the scene's camera rather than a fixed number.
    const float d = engine::Camera::Main()->orthographicSize / 3.f;
    ExpectNear(monster->rightEndPos, {d, 0, 0});
    ExpectNear(monster->leftEndPos, {-d, 0, 0});
    // starts in the middle, moving right; the swing follows sin of game time
    Frames(1);
    EXPECT_GT(monster->transform().Position().x, 0);
    Frames(59);
    // Frames 1 + 59 make one second, so the monster stands at sin(1), about 0.84 of the way to the
    // right end.
    EXPECT_NEAR(monster->transform().Position().x, d * std::sin(1.f), 1e-2f);
    EXPECT_NEAR(monster->timer, 1.f, 1e-3f);
    Frames(7 * 60);  // 8 s in all: the phase wraps at 2π
    // The timer is brought back by one full period: 8 - 6.283 = 1.717. Since sin(1.717) equals
    // sin(8), about 0.99, the wrap causes no jump in position.
    EXPECT_NEAR(monster->timer, 8.f - 6.2831855f, 1e-2f);
    EXPECT_NEAR(monster->transform().Position().x, d * std::sin(8.f), 2e-2f);
}

TEST_F(UnitField, GoldTransformationReplacesTheDrawnFreeNormalArmyOnly) {
    // With a single army in the ring the draw has only one candidate, so the outcome does not
    // depend on the random numbers.
    Boss_v2* boss = SpawnBoss(Definition(5, {45}));
    ASSERT_TRUE(boss);
    // a locked army: no change
    boss->Armys()[0]->isLocked = true;
    boss->RandomTransformArmyToGoldArmy();
    ASSERT_EQ(boss->Armys().size(), 1u);
    EXPECT_EQ(boss->Armys()[0]->ArmyType(), EArmyType::Normal);

    boss->Armys()[0]->isLocked = false;
    // Kept to show that the normal army is destroyed and another object takes its place, rather
    // than the same one changing its type.
    const engine::Ref<Army_v2> normal = boss->Armys()[0];
    boss->RandomTransformArmyToGoldArmy();
    ASSERT_EQ(boss->Armys().size(), 1u);
    EXPECT_EQ(boss->Armys()[0]->ArmyType(), EArmyType::Gold);
    // The gold army takes over the angle, and the list still has one entry.
    EXPECT_FLOAT_EQ(boss->Armys()[0]->Angle, 45);
    Frames(1);
    EXPECT_FALSE(normal);

    // already gold: no change
    const engine::Ref<Army_v2> gold = boss->Armys()[0];
    boss->RandomTransformArmyToGoldArmy();
    // Comparing the references shows that it is the same object: a gold army is not swapped for a
    // new gold one.
    EXPECT_EQ(boss->Armys()[0], gold);
}

TEST_F(UnitField, AMissingArmyTemplateLeavesAnEmptyEntryThatWalksSkip) {
    BossDefinition definition = Definition(3, {0, 90});
    Boss_v2* boss = SpawnBoss(definition);
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->CreateArmy("NoSuchArmy", 10), nullptr);
    // The null result is registered all the same, so the list holds two armies and one empty
    // entry. Code that walks the list has to test each entry before using it.
    boss->RegistArmy(boss->CreateArmy("NoSuchArmy", 10));
    ASSERT_EQ(boss->Armys().size(), 3u);
    EXPECT_FALSE(boss->Armys()[2]);
    boss->RandomTransformArmyToGoldArmy();  // whatever it draws, nothing breaks
    boss->AttackToCharacter();
    Frames(2);
    // The lock shows that the walk started in spite of the empty entry.
    EXPECT_TRUE(gm->isLocked);
}

TEST_F(UnitField, DataOfTheWrongKindIsRefusedWithAMessage) {
    std::vector<std::string> lines;
    // The messages go to the diagnostic log, which a test run may have switched off.
    const bool logWasOn = engine::Log::Enabled();
    engine::Log::SetEnabled(true);
    // The sink holds a reference to the local list, so it must be taken off before this function
    // returns.
    engine::Log::SetSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    Boss_v2* boss = nullptr;
    Monster_v2* monster = nullptr;
    // Spawned directly, because SpawnBoss and SpawnMonster would hand over data of the right kind.
    ASSERT_TRUE(SpawnMaster::TrySpawnComponent("boss_normal_1", {0, 4, 0}, 0, boss));
    ASSERT_TRUE(SpawnMaster::TrySpawnComponent("monster_1", {0, 0, 0}, 0, monster));
    EXPECT_FALSE(boss->SetData(std::make_shared<MonsterData>()));
    EXPECT_FALSE(monster->SetData(std::make_shared<BossData>()));
    EXPECT_FALSE(boss->SetData(nullptr));
    boss->Ready();  // without data: nothing placed
    engine::Log::SetSink({});
    engine::Log::SetEnabled(logWasOn);
    EXPECT_TRUE(boss->Armys().empty());
    // Each of the three refusals logs a line. More are allowed, as other code may log while the
    // sink is set.
    ASSERT_GE(lines.size(), 3u);
    // The messages come in the order of the calls: the boss's refusal first, then the monster's.
    EXPECT_NE(lines[0].find("needs a BossData"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("needs a MonsterData"), std::string::npos) << lines[1];
}

TEST_F(UnitField, BossDestroySelfTakesItsArmiesAndUnregisters) {
    Boss_v2* boss = SpawnBoss(Definition(5, {0, 120, 240}));
    ASSERT_TRUE(boss);
    // Taken before the boss goes, since its list should not be read afterwards.
    const engine::Ref<Army_v2> army = boss->Armys()[0];
    boss->DestroySelf();
    // The boss leaves the game manager at once, while the army is only looked for after a frame.
    EXPECT_EQ(gm->CurBoss(), nullptr);
    EXPECT_EQ(CountSfx("Boss_Die_1"), 1);
    Frames(1);
    EXPECT_FALSE(army);
}

TEST_F(UnitField, TheBossWalkSendsEveryFreeArmyAtOnceAndEndsTheGameASecondLater) {
    // Four armies on the boss, one of them locked below, and two on the monster: 3 + 2 = 5 fly at
    // the character.
    Boss_v2* boss = SpawnBoss(Definition(10, {0, 90, 180, 270}));
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {45, 135}, {}});
    ASSERT_TRUE(monster);
    boss->Armys()[1]->isLocked = true;  // already gone from the ring: skipped
    const int gameOvers = gm->GameOverCount();

    boss->AttackToCharacter();

    EXPECT_TRUE(gm->isLocked);
    // The one locked by hand counts here too, so this alone does not show that it was skipped; the
    // count of attack sounds at the end does.
    for (const auto& army : boss->Armys()) EXPECT_TRUE(army->isLocked);
    for (const auto& army : monster->Armys()) EXPECT_TRUE(army->isLocked);
    // the flight: 0.5 s, then the strike; GameOver 1 s after the last one left
    Frames(40);
    EXPECT_TRUE(gm->Character->isDie);
    EXPECT_EQ(gm->GameOverCount(), gameOvers);
    // 40 + 19 = 59 frames, one short of the second. The next frame completes it, which fixes the
    // end of the game to the exact frame.
    Frames(19);
    EXPECT_EQ(gm->GameOverCount(), gameOvers);
    Frames(1);
    EXPECT_EQ(gm->GameOverCount(), gameOvers + 1);
    // Five sounds for six armies: the one that was already locked did not fly.
    EXPECT_EQ(CountSfx("Army_Attack_1"), 5);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(UnitField, AShotFiredStraightUpLeavesItsArmyWhereItStruckTheTurnedShield) {
    Boss_v2* boss = SpawnBoss(Definition(5, {}));
    ASSERT_TRUE(boss);
    // The shield is turned as in the direct-hit test, but here the strike point comes from a real
    // shot through the physics.
    boss->ShieldRender()->transform().SetRotationZ(30);
    ReadyToPlay(1);
    // The shot goes straight up only if the character stands at x = 0, right below the boss.
    // Anywhere else the expected angle would be wrong.
    ASSERT_NEAR(character->transform().Position().x, 0, kEps);

    Tap();
    // Waits until the hit lands, for 120 frames or 2 s at most, so a shot that misses fails the
    // next check instead of hanging the test.
    for (int i = 0; i < 120 && boss->hitCount == 0; ++i) Frames(1);

    ASSERT_EQ(boss->hitCount, 1);
    ASSERT_EQ(boss->Armys().size(), 1u);
    // Again 270 - 30 = 240. Half a degree is allowed because the contact point comes from the
    // physics and is not set by hand.
    EXPECT_NEAR(engine::mathf::Repeat360(boss->Armys()[0]->Angle), 240.f, 0.5f);
}

TEST_F(UnitField, TheStateReportsTheBossAndTheMonsterWithTheirArmies) {
    nlohmann::json state;
    SimHooks::WriteState(state);
    // Nothing has been spawned yet, so both entries read as null.
    EXPECT_TRUE(state["game"]["boss"].is_null());
    EXPECT_TRUE(state["game"]["monster"].is_null());

    Boss_v2* boss = SpawnBoss(Definition(5, {0, 120}));
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {60}, {}});
    ASSERT_TRUE(monster);
    // A negative turn, to see that the state reports it wrapped: -30 becomes 330.
    boss->ShieldRender()->transform().SetRotationZ(-30);
    boss->Armys()[1]->isLocked = true;
    // The origin is straight below the boss but 4 units away, not on the shield's edge. Only the
    // direction decides, and the army still lands at the ring's radius.
    boss->Attacked(HitAt({0, 0, 0}));
    Frames(1);
    SimHooks::WriteState(state);

    const nlohmann::json& b = state["game"]["boss"];
    EXPECT_EQ(b["hitCount"], 1);
    EXPECT_EQ(b["maxHp"], 5);
    EXPECT_EQ(b["isGoldBoss"], false);
    EXPECT_NEAR(b["shieldAngle"].get<float>(), 330.f, kEps);
    ASSERT_EQ(b["armies"].size(), 3u);
    // The state gives angles along the shield, so the first army still reads 0 although it stands
    // at 330 on screen.
    EXPECT_NEAR(b["armies"][0]["angle"].get<float>(), 0.f, kEps);
    EXPECT_EQ(b["armies"][1]["isLocked"], true);
    EXPECT_NEAR(b["armies"][2]["angle"].get<float>(), 300.f, kEps);  // 270 on screen, 30 back along the shield
    EXPECT_EQ(b["armies"][2]["type"], 0);
    // The new army is 3.6 below the boss's centre: 4 - 3.6 = 0.4.
    EXPECT_NEAR(b["armies"][2]["position"][1].get<float>(), 4 - 3.6f, 0.05f);
    const nlohmann::json& m = state["game"]["monster"];
    // The boss's hit left the monster's count alone.
    EXPECT_EQ(m["hitCount"], 0);
    EXPECT_EQ(m["maxHp"], 3);
    // The monster's army is listed under the monster only; the boss's three are his own two and
    // the one the hit left.
    ASSERT_EQ(m["armies"].size(), 1u);
    EXPECT_NEAR(m["armies"][0]["angle"].get<float>(), 60.f, kEps);
    EXPECT_EQ(m["position"].size(), 3u);
}

}  // namespace
