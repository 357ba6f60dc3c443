// The last hit of a stage ends it in both cycles, also when two shots that fly
// together reach the boss in the same physics step: the boss counts the first
// and nothing past its hit points, and the next stage begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;

namespace {

struct Mode {
    const char* name;
    bool challenge;
};
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class LastHit : public gameplay_test::GameplayFixture, public testing::WithParamInterface<Mode> {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        GameSettingManager::CreateInstance();
        DataManager::CreateInstance();
        ASSERT_TRUE(DataManager::Instance()->IsReady());
        UserInfo::Instance()->SetTutorialFlag(static_cast<ETutorialFlag>(15));
    }
    void TearDown() override {
        DataManager::DestroyInstance();
        GameSettingManager::DestroyInstance();
        GameplayFixture::TearDown();
    }
    void Start() {
        if (GetParam().challenge) ASSERT_TRUE(gm->StartChallengeGame("challenge_1", 0));
        else gm->StartClassicGame();
    }
    // Frames until the player may fire on a stage; false after 20 s.
    bool WaitForPlay() {
        for (int i = 0; i < 60 * 20; ++i) {
            if (!gm->isLocked && gm->CurBoss() && engine::Time::timeScale() == 1) return true;
            Frames(1);
        }
        return false;
    }
};

INSTANTIATE_TEST_SUITE_P(Cycles, LastHit, testing::Values(Mode{"classic", false}, Mode{"challenge", true}),
                         [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

TEST_P(LastHit, ASameStepPairAtTheLastHitEndsTheStage) {
    Start();
    ASSERT_TRUE(WaitForPlay());
    ASSERT_EQ(gm->StageLevel, 1);
    Boss_v2* boss = gm->CurBoss();
    // one hit left, and nothing on the ring in the shots' way
    while (boss->hitCount < gm->MaxBossHp() - 1)
        boss->Attacked(BulletAttackInfo_v2{boss->transform().Position() + engine::Vector3{0, 3, 0}});
    for (const engine::Ref<Army_v2>& army : std::vector<engine::Ref<Army_v2>>(boss->Armys()))
        if (army) army->DestroySelf();
    const int score = gm->CurScore;
    ASSERT_GT(character->Projectiles().size(), 1u);

    ASSERT_TRUE(FireSameStepPair());
    for (int i = 0; i < 60 && !gm->isLocked; ++i) Frames(1);
    EXPECT_TRUE(gm->isLocked) << "the stage was not cleared";
    EXPECT_EQ(gm->CurScore, score + 1);
    EXPECT_EQ(gm->GameOverCount(), 0);
    ASSERT_TRUE(WaitForPlay());
    EXPECT_EQ(gm->StageLevel, 2);
}

}  // namespace
