// The character and its projectiles on a headless field: the fan layout, the
// tap that fires, the refusals, the flight per physics step, contacts, the
// lock, the miss above the view, and the strike that makes the character fall.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fx/Fx_OneTime.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Boss_v2.h"
#include "tests/game/gameplay/support/UnitFixture.h"

using namespace quorvane;
using engine::Vector3;

namespace {

// The signed difference b - a of two angles in degrees, in [-180, 180).
float AngleDelta(float a, float b) { return engine::mathf::Repeat360(b - a + 180.f) - 180.f; }

class CharacterField : public gameplay_test::UnitFixture {
protected:
    std::vector<float> OffsetsX() const {
        std::vector<float> out;
        const float cx = character->transform().Position().x;
        for (const auto& p : character->Projectiles()) out.push_back(p->StartPos().x - cx);
        return out;
    }

    // A boss of the pool above the character, with armies at the given angles of its ring.
    Boss_v2* SpawnBoss(int hp, std::vector<float> armyAngles) {
        return UnitFixture::SpawnBoss(Definition(hp, std::move(armyAngles)));
    }

    int HitFxPlays() {
        int n = 0;
        for (auto* fx : scene().FindComponents<Fx_OneTime>(true))
            if (fx->TemplateKey() == "Fx_Proj_Hit") n += fx->PlayCount();
        return n;
    }
};

TEST_F(CharacterField, RowsOfOneTwoAndFiveSettleIntoTheirSlotsAndTilts) {
    struct Case {
        int count;
        std::vector<float> offsets, tilts;
    };
    const Case cases[] = {
        {1, {0}, {0}},
        {2, {-3, 3}, {-12, 12}},
        {5, {-3, -1.5f, 0, 1.5f, 3}, {-12, -6, 0, 6, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ReadyToPlay(c.count);
        const Vector3 at = character->transform().Position();
        ASSERT_EQ(character->Projectiles().size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            Projectile* p = character->Projectiles()[i].Get();
            ASSERT_TRUE(p);
            EXPECT_NEAR(p->StartPos().x - at.x, c.offsets[i], 1e-4f);
            EXPECT_NEAR(p->StartPos().y - at.y, -1.5f, 1e-4f);
            EXPECT_NEAR(p->StartRot(), c.tilts[i], 1e-3f);
            // Settled after the 2 s spring, give or take the resting wobble.
            const Vector3 pos = p->transform().Position();
            EXPECT_NEAR(pos.x, p->StartPos().x, 0.05f);
            EXPECT_NEAR(pos.y, p->StartPos().y, 0.05f);
            EXPECT_NEAR(AngleDelta(p->transform().RotationZ(), c.tilts[i]), 0, 0.05f);
            EXPECT_FALSE(p->IsFired());
        }
    }
}

TEST_F(CharacterField, ANewRowReplacesTheHeldOnesAndZeroHoldsNothing) {
    ReadyToPlay(3);
    engine::Ref<Projectile> old = character->Projectiles()[0];
    character->ReadyProjectiles(0);
    Frames(1);
    EXPECT_TRUE(character->Projectiles().empty());
    EXPECT_FALSE(old);
}

TEST_F(CharacterField, FiringFromFiveFiresTheRightmostAndSpreadsTheRest) {
    ReadyToPlay(5);
    engine::Ref<Projectile> rightmost = character->Projectiles()[4];
    const float originY = character->OriginPos().y;
    Tap();

    ASSERT_TRUE(rightmost);
    EXPECT_TRUE(rightmost->IsFired());
    EXPECT_EQ(CountSfx("Proj_Fire_1"), 1);
    ASSERT_EQ(character->Projectiles().size(), 4u);
    const std::vector<float> offsets = OffsetsX();
    const float expected[] = {-3, -1, 1, 3};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(offsets[i], expected[i], 1e-4f);
    // The kick dips the character, then brings it back to its rest position.
    EXPECT_LT(character->transform().Position().y, originY);
    Seconds(0.4f);
    EXPECT_NEAR(character->transform().Position().y, originY, 1e-4f);
    // A shot does not lower the count readied for the stage.
    EXPECT_EQ(gm->CurBulletCount, 5);
}

TEST_F(CharacterField, ATapIsRefusedWhileLockedWithNoShotReadiedOrNothingHeld) {
    struct Case {
        const char* name;
        void (*setUp)(GameManager&, Character_v2&);
        size_t held;
    };
    const Case cases[] = {
        {"game locked", [](GameManager& g, Character_v2&) { g.isLocked = true; }, 3},
        {"no shot readied", [](GameManager& g, Character_v2&) { g.CurBulletCount = 0; }, 3},
        {"tutorial holds the character", [](GameManager&, Character_v2& c) { c.IsLocked = true; }, 3},
        {"nothing held", [](GameManager&, Character_v2& c) { c.ReadyProjectiles(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyToPlay(3);
        character->IsLocked = false;
        c.setUp(*gm, *character);
        audio->ClearPlayed();
        Tap();
        Frames(2);
        EXPECT_EQ(character->Projectiles().size(), c.held);
        EXPECT_TRUE(Flying().empty());
        EXPECT_EQ(CountSfx("Proj_Fire_1"), 0);
    }
}

TEST_F(CharacterField, FlightMovesOnePointTwoPerPhysicsStepWithTheSpeedUpAndStandsStillWhenPaused) {
    SetLevel(13);
    ASSERT_NEAR(UserInfo::Instance()->EF_ProjectileSpeedUpRatio(), 0.2f, 1e-6f);
    auto* counter = scene().CreateObject("steps")->AddComponent<gameplay_test::FixedStepCounter>();
    ReadyToPlay(1);
    Tap();
    Frames(2);
    ASSERT_EQ(Flying().size(), 1u);
    engine::Ref<Projectile> shot = Flying()[0];
    const float y0 = shot->transform().Position().y;
    const int steps0 = counter->steps;
    Frames(5);
    const int steps = counter->steps - steps0;
    ASSERT_GT(steps, 0);
    EXPECT_NEAR(shot->transform().Position().y - y0, 1.2f * static_cast<float>(steps), 1e-3f);

    engine::Time::SetTimeScale(0);
    const float paused = shot->transform().Position().y;
    Frames(10);
    EXPECT_EQ(shot->transform().Position().y, paused);
}

TEST_F(CharacterField, AColliderThatIsNoTargetIsPassedThrough) {
    engine::GameObject* wall = scene().CreateObject("wall");
    wall->transform().SetPosition({0, 0, 0});
    wall->AddComponent<engine::BoxCollider2D>()->size = {4, 2};
    ReadyToPlay(1);
    Tap();
    ASSERT_EQ(Flying().size(), 1u);
    engine::Ref<Projectile> shot = Flying()[0];
    Seconds(0.25f);  // well past the wall at about 1 unit per 0.02 s
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->transform().Position().y, 2.f);
    EXPECT_EQ(gm->GameOverCount(), 0);
}

TEST_F(CharacterField, AShotAtTheBossCountsAHitWithTheHitEffect) {
    Boss_v2* boss = SpawnBoss(5, {});
    ASSERT_TRUE(boss);
    ReadyToPlay(5);
    Tap();
    engine::Ref<Projectile> shot = Flying()[0];
    Seconds(0.5f);
    EXPECT_FALSE(shot);
    EXPECT_EQ(boss->hitCount, 1);
    EXPECT_EQ(gm->CurScore, 1);
    EXPECT_EQ(gm->CurCombo, 1);
    EXPECT_EQ(HitFxPlays(), 1);
    EXPECT_EQ(gm->GameOverCount(), 0);
}

TEST_F(CharacterField, AnArmyInThePathIsHitBeforeItsBoss) {
    Boss_v2* boss = SpawnBoss(5, {270});  // the bottom of the ring, straight above the character
    ASSERT_TRUE(boss);
    ReadyToPlay(5);
    Tap();
    Seconds(0.5f);
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(boss->hitCount, 0);
    EXPECT_TRUE(gm->isLocked);  // the army's hit locks the game
    EXPECT_EQ(HitFxPlays(), 1);
}

TEST_F(CharacterField, AShotLeavesFromTheRestPositionSnappedToWholeUnits) {
    struct Case {
        Vector3 origin, from;
    };
    const Case cases[] = {
        {{0.4f, -7.3f, 0}, {0, -7, 0}},
        {{-1.6f, -5.8f, 0.2f}, {-2, -6, 0}},
        {{2, -6, 0}, {2, -6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>{c.origin.x, c.origin.y, c.origin.z}));
        ReadyToPlay(1);
        character->SetOriginPos(c.origin);
        Tap();  // the tap's frame runs no physics step after the shot
        ASSERT_EQ(Flying().size(), 1u);
        const Vector3 at = Flying()[0]->transform().Position();
        EXPECT_EQ(at.x, c.from.x);
        EXPECT_EQ(at.y, c.from.y);
        EXPECT_EQ(at.z, c.from.z);
        EXPECT_EQ(Flying()[0]->transform().RotationZ(), 0.f);
        gm->isLocked = true;  // the shot goes before the next row
        Frames(1);
    }
}

TEST_F(CharacterField, AStepIntoAnArmyAndTheShieldAtOnceHitsTheArmy) {
    SetLevel(30);
    ASSERT_NEAR(UserInfo::Instance()->EF_ProjectileSpeedUpRatio(), 0.4f, 1e-6f);
    Boss_v2* boss = SpawnBoss(5, {270});
    ASSERT_TRUE(boss);
    ReadyToPlay(5);
    Tap();
    ASSERT_EQ(Flying().size(), 1u);
    engine::Ref<Projectile> shot = Flying()[0];
    const std::vector<Army_v2*> armies = scene().FindComponents<Army_v2>();
    ASSERT_EQ(armies.size(), 1u);
    const Vector3 army = armies[0]->transform().Position();
    ASSERT_LT(std::abs(army.x - boss->transform().Position().x), 0.2f);  // at the bottom of the ring
    // The army (radius 0.3) sits 1 unit outside the shield (radius 2.6). One
    // step of 1.4 takes the shot (1.2 high) from just short of the army to
    // across it and into the shield.
    shot->transform().SetPosition({army.x, army.y - 0.92f, 0});
    Frames(3);
    EXPECT_FALSE(shot);
    EXPECT_EQ(boss->hitCount, 0);
    EXPECT_EQ(gm->CurScore, 0);
    EXPECT_TRUE(gm->isLocked);  // the army's hit locks the game
    EXPECT_EQ(HitFxPlays(), 1);
}

TEST_F(CharacterField, AShotInFlightVanishesOnTheStepAfterTheGameLocksAndNeverReachesTheBoss) {
    Boss_v2* boss = SpawnBoss(5, {});
    ASSERT_TRUE(boss);
    ReadyToPlay(5);
    Tap();
    engine::Ref<Projectile> shot = Flying()[0];
    Frames(3);
    ASSERT_TRUE(shot);
    const float y = shot->transform().Position().y;
    gm->isLocked = true;
    Frames(1);
    EXPECT_FALSE(shot);
    EXPECT_LT(y, 0.f);
    Seconds(1);
    EXPECT_EQ(boss->hitCount, 0);
    EXPECT_EQ(character->Projectiles().size(), 4u);  // the held ones stay
}

TEST_F(CharacterField, AShotThatLeavesTheTopOfTheViewEndsTheGame) {
    ReadyToPlay(2);
    Tap();
    engine::Ref<Projectile> shot = Flying()[0];
    float highest = -100;
    for (int i = 0; i < 120 && shot; ++i) {
        highest = std::max(highest, shot->transform().Position().y);
        Frames(1);
    }
    EXPECT_FALSE(shot);
    // The view's half-height is 9.6: the shot is taken on the first step it is
    // 5 units above that, so it got there and no step further.
    EXPECT_GE(highest, 9.6f + 5.f);
    EXPECT_LT(highest, 9.6f + 5.f + 1.f);
    EXPECT_EQ(gm->GameOverCount(), 1);
    EXPECT_TRUE(gm->isLocked);
    EXPECT_EQ(character->Projectiles().size(), 1u);
}

TEST_F(CharacterField, AStruckCharacterFallsToTheBottomWithItsRowAndFlashesBack) {
    ReadyToPlay(3);
    const float y0 = character->transform().Position().y;
    character->Attacked();
    EXPECT_TRUE(character->isDie);
    EXPECT_NEAR(character->transform().Position().y, y0 - 0.2f, 1e-4f);
    engine::SpriteRenderer* body = character->BodyRender();
    ASSERT_TRUE(body);
    Frames(2);
    EXPECT_NE(body->color, engine::Color::White());  // flashing red

    Frames(58);  // one second since the strike, at 1 unit per second
    const float y = character->transform().Position().y;
    EXPECT_NEAR(y, y0 - 0.2f - 1.f, 1e-3f);
    for (const auto& p : character->Projectiles()) EXPECT_NEAR(p->StartPos().y, y - 1.5f, 0.02f);
    EXPECT_EQ(body->color, engine::Color::White());

    Tap();  // a struck character does not fire
    EXPECT_TRUE(Flying().empty());
    Seconds(14);
    EXPECT_EQ(character->transform().Position().y, Character_v2::kFallBottomY);
    Seconds(1);
    EXPECT_EQ(character->transform().Position().y, Character_v2::kFallBottomY);
}

TEST_F(CharacterField, AnEquippedIdWithoutAProjectileTemplateHoldsNothing) {
    std::vector<std::string> problems;
    engine::Log::SetSink([&](engine::LogLevel, const std::string& line) { problems.push_back(line); });
    UserInfo* user = UserInfo::Instance();
    struct Case {
        const char* id;
        bool reported;
    };
    for (const Case& c : {Case{"NO_SUCH_ITEM", false}, Case{"Army", true}}) {
        SCOPED_TRACE(c.id);
        problems.clear();
        user->data->CurEquipedProjID = c.id;
        ReadyToPlay(3);
        EXPECT_TRUE(character->Projectiles().empty());
        EXPECT_TRUE(scene().FindComponents<Projectile>(true).empty());
        Tap();
        EXPECT_TRUE(Flying().empty());
        bool named = false;
        for (const auto& line : problems) named |= line.find("\"Army\"") != std::string::npos;
        EXPECT_EQ(named, c.reported) << testing::PrintToString(problems);
    }
}

}  // namespace

namespace {

// Two taps whose shots reach the boss in the same physics step, at the levels
// of no speed-up, 0.2 and 0.3 (the speed-up moves where the shots sit when the
// step reaches the shield).
class SameStepPair : public CharacterField, public testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Levels, SameStepPair, testing::Values(0, 13, 23),
                         [](const testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

TEST_P(SameStepPair, CountsTwoBossHitsAndTouchesNoArmyTheFirstOneMade) {
    SetLevel(GetParam());
    Boss_v2* boss = SpawnBoss(5, {});
    ASSERT_TRUE(boss);
    ReadyToPlay(5);
    audio->ClearPlayed();
    ASSERT_TRUE(FireSameStepPair());
    Seconds(0.5f);
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(boss->hitCount, 2);
    EXPECT_EQ(gm->CurScore, 2);
    EXPECT_EQ(boss->Armys().size(), 2u);
    EXPECT_FALSE(gm->isLocked);
    EXPECT_EQ(CountSfx("Army_Hit_1"), 0);
    EXPECT_EQ(CountSfx("Boss_Hit_1"), 2);
    Seconds(2);
    EXPECT_EQ(gm->GameOverCount(), 0);
}

}  // namespace
