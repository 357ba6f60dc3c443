// Armies on a headless field: a touched army's whole course (lock, flash,
// slow motion, the army tutorial, the second-attack draw, the flight and the
// strike), the armies sent by the boss's walk, and the gold army.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/time/Time.h"
#include "game/core/Helper.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GoldArmy.h"
#include "game/gameplay/Monster_v2.h"
#include "game/profile/UserInfo.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/FlashUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/UnitFixture.h"

using namespace quorvane;
using engine::Vector3;

namespace {

class ArmyField : public gameplay_test::UnitFixture {};
using gameplay_test::ExpectNear;
using gameplay_test::kEps;

// Setting up a touch: the profile's level (the second attack's chance is 60 %
// from level 23 on), the stage, and which tutorials have been seen.
struct Play {
    int level = 40;
    int stage = 4;
    bool armyTutorialSeen = false;
};

class ArmyTouch : public ArmyField {
protected:
    void Prepare(const Play& play) {
        UserInfo* user = UserInfo::Instance();
        user->SetCurLevel(play.level);
        user->SetTutorialFlag(play.armyTutorialSeen ? ETutorialFlag::IngameTutorial_2 : ETutorialFlag::None);
        gm->StageLevel = play.stage;
        boss = SpawnBoss(Definition(10, {0, 90, 180, 270}));
        ASSERT_TRUE(boss);
        gm->SetBulletCount(10);
        gm->isLocked = false;
    }

    // A seed whose first whole-number draw from [0, 100) is below 60 (or not).
    static uint64_t SeedDrawing(bool below60) {
        for (uint64_t seed = 1;; ++seed) {
            engine::Random::Seed(seed);
            if ((engine::Random::Range(0, 100) < 60) == below60) return seed;
        }
    }

    TutorialUI* Tutorial() const { return ui->TutorialUI(); }
    EffectChanceUI* Banner() const { return ui->EffectChanceUI(); }
    FlashUI* Flash() const { return UIManagerBase::GetManager<UIManager_Overlay>()->FlashUI(); }

    // Runs frames until the touched army's tutorial opens (at most 5 s).
    bool RunToTutorial() {
        for (int i = 0; i < 300 && !Tutorial()->IsOpen(); ++i) Frames(1);
        return Tutorial()->IsOpen();
    }

    // Closes the army tutorial with the next second-attack draw fixed, and runs the frame of the draw.
    void CloseTutorialWithDraw(bool succeeds) {
        const uint64_t seed = SeedDrawing(succeeds);
        Tutorial()->Close();
        engine::Random::Seed(seed);
        Frames(1);
    }

    // Frames until GameOver is called, at most `limit`; -1 when it is not.
    int FramesToGameOver(int limit) {
        const int before = gm->GameOverCount();
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (gm->GameOverCount() != before) return i;
        }
        return -1;
    }

    Boss_v2* boss = nullptr;
};

TEST_F(ArmyTouch, ATouchLocksFlashesSlowsDownAndShowsTheArmyTutorialOnFirstPlay) {
    Prepare({});
    Army_v2* army = boss->Armys()[1].Get();

    army->Attacked(HitAt(army->transform().Position()));

    EXPECT_TRUE(army->isLocked);
    EXPECT_TRUE(gm->isLocked);
    EXPECT_TRUE(Flash()->isOpened());
    EXPECT_EQ(Flash()->FlashColor(), engine::Color(1, 0, 0, 0.4f));
    EXPECT_EQ(CountSfx("Army_Hit_1"), 1);
    // slow motion from 0.1 easing back up while its 0.2 s of game time run
    std::vector<float> scales;
    while (!Tutorial()->IsOpen() && scales.size() < 300) {
        Frames(1);
        scales.push_back(engine::Time::timeScale());
    }
    ASSERT_TRUE(Tutorial()->IsOpen());
    scales.pop_back();  // the frame the tutorial opened in, with the clock stopped
    ASSERT_GT(scales.size(), 10u);
    EXPECT_NEAR(scales[2], 0.1f, 0.02f);
    for (size_t i = 3; i < scales.size(); ++i) EXPECT_GT(scales[i], scales[i - 1]);
    EXPECT_LT(scales.back(), 0.5f);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // over the army (which, off the ring, still breathes with its boss)
    ExpectNear(Tutorial()->MaskWorldPos(), army->transform().Position(), 0.05f);
    EXPECT_EQ(Tutorial()->MaskSize(), engine::Vector2(300, 300));
    ExpectNear(Tutorial()->MessageWorldPos(), {0, -3, 0});
    EXPECT_FLOAT_EQ(Tutorial()->LockTime(), 2);

    // the clock stays stopped while the overlay is up
    Frames(120);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_FALSE(UserInfo::Instance()->IsClearedTutorial(ETutorialFlag::IngameTutorial_2));
    CloseTutorialWithDraw(false);
    EXPECT_TRUE(UserInfo::Instance()->IsClearedTutorial(ETutorialFlag::IngameTutorial_2));
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

// Which touches the second attack rescues.
struct SecondAttackCase {
    const char* what;
    Play play;
    bool drawSucceeds;
    bool alreadyUsed;
    bool rescued;
};

class SecondAttack : public ArmyTouch, public testing::WithParamInterface<SecondAttackCase> {};

INSTANTIATE_TEST_SUITE_P(Touches, SecondAttack,
                         testing::Values(SecondAttackCase{"stage3", {40, 3}, true, false, false},
                                         SecondAttackCase{"effectOffBelowItsLevel", {1, 4}, true, false, false},
                                         SecondAttackCase{"drawFails", {40, 4}, false, false, false},
                                         SecondAttackCase{"usedInThisGame", {40, 4}, true, true, false},
                                         SecondAttackCase{"stage4EffectOnDrawSucceeds", {40, 4}, true, false, true}),
                         [](const testing::TestParamInfo<SecondAttackCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_P(SecondAttack, IsOfferedOnlyFromStage4WhenTheEffectIsOnAndTheDrawSucceeds) {
    const SecondAttackCase& c = GetParam();
    Prepare(c.play);
    gm->usedSecondChance = c.alreadyUsed;
    boss->hitCount = 3;
    const engine::Ref<Army_v2> army = boss->Armys()[0];
    army->Attacked(HitAt(army->transform().Position()));
    ASSERT_TRUE(RunToTutorial());
    CloseTutorialWithDraw(c.drawSucceeds);

    EXPECT_EQ(Banner()->OpenCount(), c.rescued ? 1 : 0);
    EXPECT_EQ(gm->usedSecondChance, c.rescued || c.alreadyUsed);
    if (c.rescued) {
        EXPECT_EQ(Banner()->EffectType, EEffectType::SecondAttack);
        EXPECT_FLOAT_EQ(Banner()->Duration, 2);
        // the stage waits for the banner (2 s of real time), locked
        for (const auto& other : boss->Armys()) {
            if (other != army) { EXPECT_FALSE(other->isLocked); }
        }
        Frames(60);
        EXPECT_TRUE(gm->isLocked);
        EXPECT_TRUE(army);
        Frames(70);
        EXPECT_FALSE(gm->isLocked);
        EXPECT_FALSE(army);
        EXPECT_EQ(boss->hitCount, 3);
        EXPECT_EQ(boss->Armys().size(), 3u);
        EXPECT_EQ(gm->CurBulletCount, 7);
        EXPECT_EQ(gm->Character->Projectiles().size(), 7u);
        EXPECT_FALSE(gm->Character->isDie);
        EXPECT_EQ(gm->GameOverCount(), 0);
    } else {
        // every army is on its way in the frame of the draw
        for (const auto& other : boss->Armys()) EXPECT_TRUE(other->isLocked);
        EXPECT_EQ(FramesToGameOver(120), 60);
        EXPECT_TRUE(gm->Character->isDie);
    }
}

TEST_F(ArmyTouch, AfterARescueASecondTouchInTheSameGameGetsNoSecondChance) {
    Prepare({40, 4});
    Army_v2* first = boss->Armys()[0].Get();
    first->Attacked(HitAt(first->transform().Position()));
    ASSERT_TRUE(RunToTutorial());
    CloseTutorialWithDraw(true);
    Frames(130);
    ASSERT_FALSE(gm->isLocked);
    ASSERT_TRUE(gm->usedSecondChance);

    Army_v2* second = boss->Armys()[0].Get();
    engine::Random::Seed(SeedDrawing(true));
    second->Attacked(HitAt(second->transform().Position()));
    EXPECT_FALSE(Tutorial()->IsOpen());  // seen already
    for (int i = 0; i < 300 && !boss->Armys()[1]->isLocked; ++i) Frames(1);
    ASSERT_TRUE(boss->Armys()[1]->isLocked);
    EXPECT_EQ(FramesToGameOver(120), 60);
    EXPECT_EQ(Banner()->OpenCount(), 1);
    EXPECT_TRUE(gm->Character->isDie);
}

TEST_F(ArmyTouch, EveryArmyFliesAndStrikesAndTheGameEndsOneSecondAfterTheLastLeft) {
    Prepare({1, 2, true});
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {45}, {}});
    ASSERT_TRUE(monster);
    const engine::Ref<Army_v2> monsterArmy = monster->Armys()[0];
    const Vector3 characterPos = gm->Character->transform().Position();
    Army_v2* touched = boss->Armys()[2].Get();
    touched->Attacked(HitAt(touched->transform().Position()));

    // flash and slow motion end on the same frame as the others leave
    int frames = 0;
    while (!boss->Armys()[0]->isLocked && frames < 300) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(monsterArmy->isLocked);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(Tutorial()->IsOpen());
    const Vector3 start = boss->Armys()[0]->transform().Position();
    // the flight speeds up: still at the start after a fifth of it, at the character after 0.5 s
    Frames(6);
    ExpectNear(boss->Armys()[0]->transform().Position(), start, 0.02f);
    Frames(25);
    EXPECT_EQ(CountSfx("Army_Attack_1"), 5);
    EXPECT_TRUE(gm->Character->isDie);
    EXPECT_LT(gm->Character->transform().Position().y, characterPos.y);
    EXPECT_FALSE(monsterArmy);
    EXPECT_EQ(FramesToGameOver(60), 60 - 31);
}

TEST_F(ArmyTouch, AnArmySentByTheWalkSkipsFlashSlowMotionTutorialAndDraw) {
    Prepare({40, 4, false});
    Army_v2* army = boss->Armys()[0].Get();
    army->isLocked = true;
    engine::Random::Seed(SeedDrawing(true));

    army->AttackToCharacter(0, false);

    EXPECT_TRUE(gm->isLocked);
    EXPECT_FALSE(Flash()->isOpened());
    for (const auto& other : boss->Armys()) EXPECT_TRUE(other->isLocked);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
    EXPECT_EQ(Tutorial()->OpenCount(), 0);
    EXPECT_EQ(Banner()->OpenCount(), 0);
    EXPECT_FALSE(gm->usedSecondChance);
    EXPECT_FALSE(UserInfo::Instance()->IsClearedTutorial(ETutorialFlag::IngameTutorial_2));
    EXPECT_EQ(gm->GameOverCount(), 1);
}

// A touched army taken away while it holds the game clock slowed or stopped.
struct TakenAwayCase {
    const char* what;
    bool monsterArmy;       // the touched army is the monster's, and the monster dies
    bool armyTutorialSeen;  // false: taken away while the army tutorial stops the clock
};

class TouchedArmyTakenAway : public ArmyTouch, public testing::WithParamInterface<TakenAwayCase> {};

INSTANTIATE_TEST_SUITE_P(Touches, TouchedArmyTakenAway,
                         testing::Values(TakenAwayCase{"bossDestroyedInSlowMotion", false, true},
                                         TakenAwayCase{"monsterDestroyedInSlowMotion", true, true},
                                         TakenAwayCase{"bossDestroyedDuringArmyTutorial", false, false}),
                         [](const testing::TestParamInfo<TakenAwayCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_P(TouchedArmyTakenAway, GivesTheGameClockBack) {
    const TakenAwayCase& c = GetParam();
    Prepare({40, 4, c.armyTutorialSeen});
    Monster_v2* monster = SpawnMonster(boss, BossMonsterEntry{3, {45}, {}});
    ASSERT_TRUE(monster);
    Army_v2* touched = c.monsterArmy ? monster->Armys()[0].Get() : boss->Armys()[0].Get();
    touched->Attacked(HitAt(touched->transform().Position()));
    if (c.armyTutorialSeen) {
        for (int i = 0; i < 30 && engine::Time::timeScale() == 1; ++i) Frames(1);
        ASSERT_LT(engine::Time::timeScale(), 0.5f);
    } else {
        ASSERT_TRUE(RunToTutorial());
        ASSERT_EQ(engine::Time::timeScale(), 0);
    }

    if (c.monsterArmy) monster->DestroySelf();
    else boss->DestroySelf();
    Frames(1);

    EXPECT_EQ(engine::Time::timeScale(), 1);
    Frames(60);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(ArmyField, AGoldArmyHitCountsForTheBossPaysACoinAndLeavesANormalArmy) {
    UserInfo* user = UserInfo::Instance();
    user->SetTutorialFlag(ETutorialFlag::IngameTutorial_3);
    const int coins = user->Coin();
    Boss_v2* boss = SpawnBoss(Definition(5, {0, 200}));
    ASSERT_TRUE(boss);
    Army_v2* gold = boss->CreateArmy(Boss_v2::kGoldArmyKey, 90);
    ASSERT_TRUE(gold);
    boss->RegistArmy(gold);
    EXPECT_EQ(gold->ArmyType(), EArmyType::Gold);
    const engine::Ref<Army_v2> goldRef = gold;
    const Vector3 hit = gold->transform().Position() + Vector3(0, -0.3f, 0);

    gold->Attacked(HitAt(hit));

    EXPECT_EQ(boss->hitCount, 1);
    EXPECT_EQ(gm->CurScore, 1);
    EXPECT_EQ(gm->CurCombo, 1);
    EXPECT_EQ(gm->CurTakeGold, 1);
    EXPECT_EQ(user->Coin(), coins + 1);
    EXPECT_EQ(ui->TakeGoldParticleCount(), 1);
    EXPECT_FALSE(gm->isLocked);
    Frames(1);
    EXPECT_FALSE(goldRef);
    ASSERT_EQ(boss->Armys().size(), 3u);
    const Army_v2* placed = boss->Armys().back().Get();
    EXPECT_EQ(placed->ArmyType(), EArmyType::Normal);
    EXPECT_NEAR(placed->Angle, Helper::AngleTo({0, 4}, hit.xy()), 1e-3f);

    // a gold army is never sent: the walk locks it and leaves it in place
    Army_v2* another = boss->CreateArmy(Boss_v2::kGoldArmyKey, 300);
    boss->RegistArmy(another);
    Frames(1);
    const Vector3 at = another->transform().LocalPosition();
    boss->AttackToCharacter();
    Frames(40);
    EXPECT_TRUE(another->isLocked);
    ExpectNear(another->transform().LocalPosition(), at);
}

TEST_F(ArmyField, TheFirstGoldArmyStopsTheClockUntilItsTutorialCloses) {
    UserInfo::Instance()->SetTutorialFlag(ETutorialFlag::IngameTutorial_2);
    Boss_v2* boss = SpawnBoss(Definition(5, {}));
    ASSERT_TRUE(boss);
    Army_v2* gold = boss->CreateArmy(Boss_v2::kGoldArmyKey, 90);
    boss->RegistArmy(gold);
    const engine::Ref<Army_v2> goldRef = gold;

    gold->Attacked(HitAt(gold->transform().Position()));

    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(gm->Character->IsLocked);
    ASSERT_TRUE(ui->TutorialUI()->IsOpen());
    ExpectNear(ui->TutorialUI()->MaskWorldPos(), gold->transform().Position());
    EXPECT_EQ(boss->hitCount, 1);
    Frames(180);
    EXPECT_TRUE(goldRef);
    EXPECT_EQ(engine::Time::timeScale(), 0);

    ui->TutorialUI()->Close();
    EXPECT_TRUE(UserInfo::Instance()->IsClearedTutorial(ETutorialFlag::IngameTutorial_3));
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(gm->Character->IsLocked);
    Frames(1);
    EXPECT_FALSE(goldRef);
}

}  // namespace
