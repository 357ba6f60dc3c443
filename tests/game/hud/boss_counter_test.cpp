// Every boss shows the hits it still needs, as the first tutorial promises
// ("Bring the boss's number to 0."): its template's BossHitCounter takes a
// pooled counter in the boss style, the boss counts it down, and the counter
// goes back to the pool with the boss.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/HpUI.h"
#include "tests/game/gameplay/support/UnitFixture.h"

using namespace quorvane;

namespace {

class BossCounter : public gameplay_test::UnitFixture {};

TEST_F(BossCounter, EveryKindOfBossShowsItsHitsStillNeededInTheBossStyleAndHandsTheCounterBack) {
    struct Case {
        const char* key;
        bool gold;
    };
    // a normal-stage look, a boss-stage look, the bonus stage's gold boss, a challenge boss
    for (const Case& c :
         {Case{"boss_normal_1", false}, Case{"boss_1_1", false}, Case{"boss_3_1", true}, Case{"boss_ch_1_1", false}}) {
        SCOPED_TRACE(c.key);
        for (int spawn = 0; spawn < 2; ++spawn) {  // a boss taken from the pool again gets a counter again
            Boss_v2* boss = SpawnBoss(Definition(5, {0, 180}), c.gold, c.key);
            ASSERT_TRUE(boss);
            gm->UpdateBulletUI();                               // as the cycles do once the units are placed
            HpUI* counter = dynamic_cast<HpUI*>(boss->HpUI());  // the boss holds it as the game sees it
            ASSERT_TRUE(counter) << "no hit counter";
            EXPECT_TRUE(counter->IsBoss());
            EXPECT_EQ(counter->Target(), boss->gameObject());
            EXPECT_EQ(counter->gameObject()->Parent(), ui->MidCanvas());
            EXPECT_EQ(counter->hpTxt->fontSize(), counter->BossFontSize);
            EXPECT_EQ(counter->hpTxtRtf->anchoredPosition, counter->BossOffset);
            EXPECT_EQ(counter->hpTxt->text(), "5");
            boss->Attacked(HitAt(boss->transform().Position() + engine::Vector3(0, -2.6f, 0)));
            EXPECT_EQ(counter->hpTxt->text(), "4");
            const engine::ObjectRef counterObject = counter->gameObject();
            boss->DestroySelf();
            Frames(1);
            ASSERT_TRUE(counterObject);
            EXPECT_FALSE(counterObject->activeSelf()) << "the counter was not handed back to the pool";
        }
    }
}

}  // namespace
