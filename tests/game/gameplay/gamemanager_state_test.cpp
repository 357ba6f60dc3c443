// The state of a game run: the best score at creation, the projectiles
// readied for a stage, the HP properties, score and combo with their panels,
// game over, and the game's part of the protocol state.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/ui/Label.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Monster_v2.h"
#include "game/hud/HpUI.h"
#include "game/hud/IngameComboUI.h"
#include "game/root/SimHooks.h"
#include "tests/game/gameplay/support/UnitFixture.h"

using namespace quorvane;
using engine::Vector3;
using nlohmann::json;

namespace {

// Drives one game manager through a run and compares its fields with what it shows on the panels,
// stores in the preferences and writes to the protocol state. The helpers look everything up at
// each call, so a check sees the present value and not an earlier copy. Tests write fields such as
// hitCount, MaxScore or CurScore directly, call the method under test, and advance frames where
// the effect comes later. Two tests destroy the manager's parent object; from there on they leave
// gm alone and go through GameManager::Instance() or the protocol state.
class GameRun : public gameplay_test::UnitFixture {
protected:
    // This name hides the fixture's own SpawnMonster, hence the qualified call; the fields of the
    // entry other than hp keep their defaults.
    Monster_v2* SpawnMonster(Boss_v2* boss, int hp) {
        BossMonsterEntry entry;
        entry.hp = hp;
        return UnitFixture::SpawnMonster(boss, entry);
    }
    size_t Held() const { return character->Projectiles().size(); }
    engine::Label* ScoreTxt() const { return ui->IngameCurScoreTxt(); }
    IngameComboUI* ComboUI() const { return ui->IngameComboUI(); }
    // Static and independent of gm, so it can still be called once the manager is destroyed.
    static json State() {
        json state = json::object();
        SimHooks::WriteState(state);
        return state;
    }
};

TEST_F(GameRun, TheBestScoreIsReadAtCreationAndWrittenBackOnTheFirstRunAsZero) {
    EXPECT_EQ(gm->MaxScore, 0);
    EXPECT_EQ(gm->StageLevel, 1);
    EXPECT_TRUE(gm->ClearedBossIds.empty());
    json onDisk;
    // Reads the file itself and not the prefs object, which shows that the zero reached the disk
    // and is not just held in memory.
    std::ifstream(engine->prefs().File()) >> onDisk;
    EXPECT_EQ(onDisk.at("MAX_SCORE"), 0);

    // A later run reads the stored best back.
    scene().DestroyImmediate(gm->gameObject()->Parent());
    // Must come before the load, since the new manager reads the best score when it is created.
    engine->prefs().SetInt("MAX_SCORE", 42);
    Load("scenes/Field");
    ASSERT_TRUE(GameManager::Instance());
    EXPECT_EQ(GameManager::Instance()->MaxScore, 42);
}

TEST_F(GameRun, SetBulletCountReadiesThatManyAndNeverFewerThanNone) {
    struct Case {
        int count;
        int readied;
    };
    // The case of 3 comes after a count of 0, so the row is empty and all three projectiles come
    // from that one call.
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{3, 3}}) {
        SCOPED_TRACE(c.count);
        gm->SetBulletCount(c.count);
        EXPECT_EQ(gm->CurBulletCount, c.readied);
        EXPECT_EQ(Held(), static_cast<size_t>(c.readied));
    }
}

TEST_F(GameRun, TheHpPropertiesFollowTheUnitsOnTheField) {
    EXPECT_EQ(gm->MaxBossHp() + gm->MaxMonsterHp() + gm->CurBossHp() + gm->CurMonsterHp(), 0);

    // A boss stage: a boss of 10 and a monster of 3 need 13 projectiles.
    Boss_v2* boss = SpawnBoss(Definition(10, {}));
    Monster_v2* monster = SpawnMonster(boss, 3);
    ASSERT_TRUE(boss && monster);
    EXPECT_EQ(gm->CurBoss(), boss);
    EXPECT_EQ(gm->CurMonster(), monster);
    gm->SetBulletCount(gm->MaxBossHp() + gm->MaxMonsterHp());
    EXPECT_EQ(Held(), 13u);
    // The monster's counter shows the hits it still needs.
    monster->hitCount = 1;
    // Setting hitCount by hand is no real hit, so the redraw is asked for here: 3 hp less 1 hit
    // shows 2.
    gm->UpdateBulletUI();
    ASSERT_TRUE(monster->HpUI());
    EXPECT_EQ(monster->HpUI()->Hp(), 2);

    // After 4 boss hits and with the monster gone, 6 hits are still needed.
    boss->hitCount = 4;
    monster->DestroySelf();
    Frames(1);
    EXPECT_EQ(gm->CurMonster(), nullptr);
    EXPECT_EQ(gm->MaxMonsterHp(), 0);
    EXPECT_EQ(gm->CurMonsterHp(), 0);
    // 10 - 4 = 6 for the boss and 0 for the missing monster; the row has to shrink from 13, not
    // just grow.
    gm->ReCalculateBulletCount();
    EXPECT_EQ(gm->CurBulletCount, 6);
    EXPECT_EQ(Held(), 6u);

    // Unregistering clears the slot whichever unit asks.
    gm->UnregistBoss(nullptr);
    EXPECT_EQ(gm->CurBoss(), nullptr);
    EXPECT_EQ(gm->CurBossHp(), 0);
    EXPECT_EQ(gm->MaxBossHp(), 10);  // the data stays
}

TEST_F(GameRun, HitsOnePointTwoSecondsApartKeepTheComboOnlyWhenTheComboTimeReachesThat) {
    struct Case {
        int level;
        float comboTimeInc;
        int comboAfterSecondHit;
    };
    // Level 18 gives a window of 1.3 s, which outlasts the 1.2 s gap, so the second hit makes 2.
    // Level 8 gives 1.1 s, the combo lapses first and the second hit counts as 1 again.
    for (const Case& c : {Case{18, 0.3f, 2}, Case{8, 0.1f, 1}}) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        ASSERT_NEAR(UserInfo::Instance()->EF_ComboTimeInc(), c.comboTimeInc, 1e-6f);
        gm->ResetCombo();
        gm->AddCombo();
        EXPECT_NEAR(gm->ComboResetTimer, 1.f + c.comboTimeInc, 1e-6f);
        EXPECT_TRUE(ComboUI()->isOpened());
        for (int frame = 0; frame < 72; ++frame) {  // 1.2 s; the cycle runs the combo step each frame
            Frames(1);
            // No cycle is started in this test, so the loop steps the timer itself, once per
            // frame.
            gm->UpdateComboTimer(engine::Time::deltaTime());
        }
        EXPECT_EQ(ComboUI()->isOpened(), c.comboAfterSecondHit == 2);
        gm->AddCombo();
        EXPECT_EQ(gm->CurCombo, c.comboAfterSecondHit);
        EXPECT_TRUE(ComboUI()->isOpened());
        EXPECT_EQ(ComboUI()->Combo, c.comboAfterSecondHit);
        EXPECT_EQ(ComboUI()->comboTxt->text(), "Combo " + std::to_string(c.comboAfterSecondHit));
    }
}

TEST_F(GameRun, EveryPointRedrawsTheScoreTextAndRestartsItsPunch) {
    gm->InitCurScore();
    EXPECT_EQ(ScoreTxt()->text(), "0");
    gm->AddCurScore(1);
    gm->AddCurScore(2);
    EXPECT_EQ(gm->CurScore, 3);
    EXPECT_EQ(ScoreTxt()->text(), "3");
    EXPECT_EQ(ScoreTxt()->transform().LocalScale(), (Vector3{1.2f, 1.2f, 1}));
    Frames(4);
    gm->AddCurScore(1);
    EXPECT_EQ(ScoreTxt()->transform().LocalScale(), (Vector3{1.2f, 1.2f, 1}));
    // Four frames after the first punch it was still under way; seven more at 60 per second are
    // about 0.117 s, just enough for the restarted one to end.
    Frames(7);  // past 0.1 s after the last point
    EXPECT_EQ(ScoreTxt()->transform().LocalScale(), (Vector3{1, 1, 1}));
    gm->InitCurScore();
    EXPECT_EQ(gm->CurScore, 0);
    EXPECT_EQ(ScoreTxt()->text(), "0");
}

TEST_F(GameRun, GameOverStopsTheRunsRoutinesKeepsABetterScoreLocksAndClearsTheField) {
    bool cycleRan = false;
    struct Cycle {
        // The flag comes in as a pointer parameter, which the coroutine keeps across its waits; a
        // lambda's captures would be lost with the lambda object.
        static engine::Routine Run(bool* ran) {
            for (;;) {
                co_await engine::NextFrame{};
                *ran = true;
            }
        }
    };
    engine::RoutineHandle cycle = gm->StartRoutine(Cycle::Run(&cycleRan));
    Boss_v2* boss = SpawnBoss(Definition(5, {}));
    ASSERT_TRUE(boss);
    // The raw pointer dangles once the field is cleared, while the Ref can still be tested.
    engine::Ref<Boss_v2> bossRef = boss;
    ScoreTxt()->gameObject()->SetActive(true);
    gm->MaxScore = 3;
    gm->CurScore = 7;
    gm->AddCombo();

    gm->GameOver();
    EXPECT_EQ(gm->GameOverCount(), 1);
    EXPECT_FALSE(gm->IsRunning(cycle));
    EXPECT_EQ(gm->CurCombo, 0);
    EXPECT_FALSE(ComboUI()->isOpened());
    EXPECT_EQ(gm->MaxScore, 7);
    EXPECT_EQ(engine->prefs().GetInt("MAX_SCORE", -1), 7);
    EXPECT_TRUE(gm->isLocked);
    EXPECT_TRUE(ScoreTxt()->gameObject()->activeSelf());  // the field clears a frame later

    // Cleared so that only a resumption after GameOver can set it again.
    cycleRan = false;
    Frames(2);
    EXPECT_FALSE(cycleRan);
    EXPECT_FALSE(ScoreTxt()->gameObject()->activeSelf());
    EXPECT_FALSE(bossRef);
    EXPECT_EQ(gm->CurBoss(), nullptr);

    // A score below the best leaves the best alone.
    gm->CurScore = 2;
    gm->GameOver();
    EXPECT_EQ(gm->GameOverCount(), 2);
    EXPECT_EQ(gm->MaxScore, 7);
}

TEST_F(GameRun, TheProtocolStateCarriesTheRunAndItsProjectiles) {
    ReadyToPlay(3);
    gm->StageLevel = 4;
    gm->CurStageType = EStageType::Boss;
    Tap();
    json game = State().at("game");
    EXPECT_EQ(game.at("StageLevel"), 4);
    EXPECT_EQ(game.at("CurStageType"), 2);
    EXPECT_EQ(game.at("CurGameMode"), 0);
    // Firing does not lower this count: it stays 3 while 2 projectiles are held and 1 flies.
    EXPECT_EQ(game.at("CurBulletCount"), 3);
    EXPECT_EQ(game.at("MaxScore"), 0);
    EXPECT_EQ(game.at("isLocked"), false);
    EXPECT_EQ(game.at("usedSecondLife"), false);
    EXPECT_EQ(game.at("heldProjectiles"), 2);
    ASSERT_EQ(game.at("flyingProjectiles").size(), 1u);
    // No frame runs between writing the state and reading this position, so the two can be
    // compared exactly.
    const Vector3 at = Flying()[0]->transform().Position();
    EXPECT_EQ(game.at("flyingProjectiles")[0].at("position"), json::array({at.x, at.y, at.z}));
    EXPECT_EQ(game.at("characterIsDie"), false);

    scene().DestroyImmediate(gm->gameObject()->Parent());
    // Without a manager the key is still written, as null; at() would throw if it were absent.
    EXPECT_TRUE(State().at("game").is_null());
}

}  // namespace
