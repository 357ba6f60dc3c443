/*
 * Checks the rules UserInfo applies to a profile, on local objects rather than the singleton:
 * levelling, the effects a level brings, timed boosters, flags, owned items, challenges, coins and
 * the log text. Level is the value most of this hangs on, since it sets both the experience needed
 * next and the strength of the effects. Sums are tested up to the ends of the int range, where
 * they must stop rather than wrap. The current time is passed in, so booster results do not depend
 * on the clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "game/profile/UserInfo.h"

using namespace quorvane;
using namespace std::chrono;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// An item with no entry counts as locked, even the one equipped by default; only an entry with
// isLocked false unlocks it.
TEST(UserInfoTest, NewProfileStartsAtLevelZeroWithNothingOwned) {
    UserInfo user;
    EXPECT_EQ(user.CurLevel(), 0);
    EXPECT_EQ(user.MaxExp(), 100);
    EXPECT_EQ(user.CurEquipedProjectileID(), "PROJ_1");
    EXPECT_TRUE(user.IsLockedItem("PROJ_1"));
    EXPECT_TRUE(user.NewItems.empty());
    for (int e = 1; e <= 7; ++e) EXPECT_FALSE(user.CheckActivatedEffect(static_cast<EEffectType>(e))) << e;
    user.AddProjectileItemInfo("PROJ_1", false);
    EXPECT_FALSE(user.IsLockedItem("PROJ_1"));
}

// The experience needed is (level + 1) x 100, so 200 at level 1 and 300 at level 2. A call adds
// the amount, then takes off that need and raises the level if the sum reaches it, once at most;
// what is left over is kept.
TEST(UserInfoTest, AddExpRaisesTheLevelAtMostOncePerCall) {
    struct Case {
        int level, exp, add;
        int endLevel, endExp;
    };
    // Order matters at the top of the range: the sum is capped before the need is taken off. At
    // level 10, kIntMax - 5 plus 100 stops at kIntMax, and less 1100 that leaves kIntMax - 1100.
    // At level kIntMax the need is capped too, so the same subtraction leaves 0 and the level
    // stays.
    const Case cases[] = {
        {1, 150, 400, 2, 350},  // 550 - 200; 350 is past level 2's 300 but waits for the next call
        {2, 350, 0, 3, 50},     // that next call, even adding nothing
        {0, 0, 99, 0, 99},
        {0, 0, 100, 1, 0},
        {5, 10, -50, 5, -40},  // negative amounts are added as they are; the level never drops
        // Experience and levels stop at the largest int instead of wrapping round to below zero.
        {10, kIntMax - 5, 100, 11, kIntMax - 1100},
        {kIntMax, 7, kIntMax, kIntMax, 0},  // MaxExp stops at the largest int too
        {kIntMax - 1, kIntMax, 1, kIntMax, 0},
        {3, kIntMin + 1, -10, 3, kIntMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " exp " << c.exp << " add " << c.add);
        UserInfo user;
        user.SetCurLevel(c.level);
        user.SetCurExp(c.exp);
        user.AddExp(c.add);
        EXPECT_EQ(user.CurLevel(), c.endLevel);
        EXPECT_EQ(user.CurExp(), c.endExp);
    }
}

// Below its first level an effect is 0 whatever the formula gives: second at level 1 would be -7 x
// 0.02 + 0.27 = 0.13, yet the row expects 0. From there it grows until its cap: bonusExp at level
// 29 would be 20 + 21 = 41 and is held at 40.
TEST(UserInfoTest, LevelEffectsFollowTheirLevelsAndMaximums) {
    struct Row {
        int level;
        float second, bonus, lastLife, speed, gold, combo;
        int bonusExp;
    };
    // (level - 8) x step + base in single precision, clamped
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 0, 0, 0},
        {2, 0.15f, 0, 0, 0, 0, 0, 0},
        {5, 0.21f, 0.10f, 0.06f, 0.04f, 0, 0, 0},
        {7, 0.25f, 0.14f, 0.08f, 0.08f, 0.05f, 0.08f, 0},
        {8, 0.27f, 0.16f, 0.09f, 0.10f, 0.06f, 0.10f, 20},
        {10, 0.31f, 0.20f, 0.11f, 0.14f, 0.08f, 0.14f, 22},
        {20, 0.51f, 0.40f, 0.21f, 0.34f, 0.18f, 0.34f, 32},
        {29, 0.6f, 0.5f, 0.3f, 0.4f, 0.2f, 0.5f, 40},
        {30, 0.6f, 0.5f, 0.3f, 0.4f, 0.2f, 0.5f, 40},
        {500, 0.6f, 0.5f, 0.3f, 0.4f, 0.2f, 0.5f, 40},
        // The largest level keeps every effect at its maximum (the bonus experience does not wrap round).
        {kIntMax, 0.6f, 0.5f, 0.3f, 0.4f, 0.2f, 0.5f, 40},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level);
        UserInfo user;
        user.SetCurLevel(r.level);
        EXPECT_FLOAT_EQ(user.EF_SecondAttackPerc(), r.second);
        EXPECT_FLOAT_EQ(user.EF_BonusAttackRatio(), r.bonus);
        EXPECT_FLOAT_EQ(user.EF_LastLifePerc(), r.lastLife);
        EXPECT_FLOAT_EQ(user.EF_ProjectileSpeedUpRatio(), r.speed);
        EXPECT_FLOAT_EQ(user.EF_GoldArmyTransformationRatio(), r.gold);
        EXPECT_FLOAT_EQ(user.EF_ComboTimeInc(), r.combo);
        EXPECT_EQ(user.EF_BonusExp(), r.bonusExp);
        EXPECT_FLOAT_EQ(user.EF_SecondAttackPerc100(), r.second * 100);
        EXPECT_FLOAT_EQ(user.EF_LastLifePerc100(), r.lastLife * 100);
        // The order here must follow the effect numbers, since effect e is compared with values[e
        // - 1].
        const float values[] = {
            r.second, r.bonus, r.lastLife, r.speed, r.gold, r.combo, static_cast<float>(r.bonusExp)};
        for (int e = 1; e <= 7; ++e)
            EXPECT_EQ(user.CheckActivatedEffect(static_cast<EEffectType>(e)), values[e - 1] > 0) << "effect " << e;
    }
}

// Effects start one level apart in the order of their numbers: effect 1 at level 2, effect 4 at
// level 5, effect 7 at level 8. Counting the active ones also shows that earlier effects stay on.
TEST(UserInfoTest, EachLevelFromTwoToEightSwitchesOnOneMoreEffect) {
    UserInfo user;
    for (int level = 1; level <= 8; ++level) {
        user.SetCurLevel(level);
        int active = 0;
        for (int e = 1; e <= 7; ++e) active += user.CheckActivatedEffect(static_cast<EEffectType>(e));
        EXPECT_EQ(active, level - 1) << "level " << level;
        if (level >= 2) { EXPECT_TRUE(user.CheckActivatedEffect(static_cast<EEffectType>(level - 1))); }
    }
}

TEST(UserInfoTest, UnknownEffectIsFalseAndLogged) {
    std::vector<std::string> lines;
    // The log switch and sink are shared by the whole process, so the old setting is kept and put
    // back at the end.
    const bool wasEnabled = engine::Log::Enabled();
    engine::Log::SetEnabled(true);
    engine::Log::SetSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) lines.push_back(line);
    });
    UserInfo user;
    // At level 30 all seven effects are on, so the false below can only come from the unknown
    // number.
    user.SetCurLevel(30);
    EXPECT_FALSE(user.CheckActivatedEffect(static_cast<EEffectType>(9)));
    // The sink holds a reference to the local lines and must be gone before this test returns.
    engine::Log::SetSink({});
    engine::Log::SetEnabled(wasEnabled);
    EXPECT_EQ(lines, std::vector<std::string>{"EEffect(9) is not implemented."});
}

// Asking for the total also removes ended boosters from the profile, so the call changes the list
// it sums. An end date equal to now has already ended, and one that cannot be read is treated the
// same way. Here A and C remain, 0.5 + 0.25 = 0.75, in their old order; both date forms are
// understood.
TEST(UserInfoTest, TotalExpRatioSumsRunningBoostersAndDropsEndedOnesFromTheEnd) {
    const auto now = sys_days{2026y / June / 10} + 12h;
    UserInfo user;
    user.SetExpBoosterInfos({
        {"2026-06-01T00:00:00Z", "2026-06-11T00:00:00Z", 0.5f},  // A: running
        {"2026-06-01T00:00:00Z", "2026-06-10T12:00:00Z", 2.0f},  // B: ends exactly now
        {"2026-06-01T00:00:00Z", "06/10/2026 12:00:01", 0.25f},  // C: one second left
        {"2026-06-01T00:00:00Z", "not a date", 1.0f},            // D: end date does not read
    });
    EXPECT_FLOAT_EQ(user.GetTotalIncExpRatio(now), 0.75f);
    ASSERT_EQ(user.expBoosterInfos().size(), 2u);
    EXPECT_EQ(user.expBoosterInfos()[0].incExpRatio, 0.5f);
    EXPECT_EQ(user.expBoosterInfos()[1].incExpRatio, 0.25f);

    ExpBoosterInfo info;
    EXPECT_TRUE(user.TryGetExpBoosterInfo(1, info));
    EXPECT_EQ(info.utcEndDate, "06/10/2026 12:00:01");
    // info still holds C from the call above, so this also shows that a failed lookup resets the
    // output to an empty booster instead of leaving old data in it.
    for (int idx : {-1, 2}) {
        EXPECT_FALSE(user.TryGetExpBoosterInfo(idx, info)) << idx;
        EXPECT_EQ(info, ExpBoosterInfo{});
    }
    // Two seconds on it is 12:00:02, past C's end at 12:00:01, so only A's 0.5 is left.
    EXPECT_FLOAT_EQ(user.GetTotalIncExpRatio(now + 2s), 0.5f);
    EXPECT_EQ(user.expBoosterInfos().size(), 1u);
}

// Asking for a combined flag succeeds only if all of its bits are stored: one of two is not
// enough, while 7 covers both. None asks for no bits, so it is met by any profile.
TEST(UserInfoTest, FlagTestsNeedEveryBit) {
    UserInfo user;
    user.SetTutorialFlag(ETutorialFlag::IngameTutorial_1);
    const auto both = static_cast<ETutorialFlag>(static_cast<int>(ETutorialFlag::IngameTutorial_1) |
                                                 static_cast<int>(ETutorialFlag::IngameTutorial_2));
    EXPECT_TRUE(user.IsClearedTutorial(ETutorialFlag::IngameTutorial_1));
    EXPECT_FALSE(user.IsClearedTutorial(both));
    user.SetTutorialFlag(static_cast<ETutorialFlag>(7));
    EXPECT_TRUE(user.IsClearedTutorial(both));
    EXPECT_TRUE(user.IsClearedTutorial(ETutorialFlag::None));
    EXPECT_FALSE(user.IsClearedUserEvent(EUserEventFlag::ReviewReward));
    user.SetUserEventFlag(EUserEventFlag::ReviewReward);
    EXPECT_TRUE(user.IsClearedUserEvent(EUserEventFlag::ReviewReward));
}

// Both maps keep one entry per id and the last write wins, with no check for progress: 3 replaces
// a cleared stage of 7. Reading an absent id gives a default, locked for an item and 0 for a
// challenge.
TEST(UserInfoTest, ItemsAndChallengesAreAddedOrOverwritten) {
    UserInfo user;
    user.AddProjectileItemInfo("PROJ_3", true);
    EXPECT_TRUE(user.IsLockedItem("PROJ_3"));
    user.AddProjectileItemInfo("PROJ_3", false);
    EXPECT_FALSE(user.IsLockedItem("PROJ_3"));
    EXPECT_EQ(user.projectileItemInfos().size(), 1u);
    EXPECT_EQ(user.projectileItemInfos().at("PROJ_3").projectileID, "PROJ_3");
    user.ClearProjectileItemInfos();
    EXPECT_TRUE(user.IsLockedItem("PROJ_3"));

    EXPECT_EQ(user.GetClearedStageLevel("CH_1"), 0);
    user.SetChallengeInfo("CH_1", 7);
    user.SetChallengeInfo("CH_1", 3);  // lower than stored: still overwritten
    EXPECT_EQ(user.GetClearedStageLevel("CH_1"), 3);
    EXPECT_EQ(user.challengeInfos().at("CH_1").challengeId, "CH_1");
    user.ClearChallengeInfos();
    EXPECT_EQ(user.GetClearedStageLevel("CH_1"), 0);
}

// The setter does not compare with the current id, so setting PROJ_4 twice notifies twice. After
// Unsubscribe the value still changes to PROJ_5, but the handler no longer hears of it.
TEST(UserInfoTest, SettingTheEquippedItemRaisesTheEventEachTime) {
    UserInfo user;
    std::vector<std::string> seen;
    const auto token = user.OnChangedCurEquipedProjectileID.Subscribe([&](std::string id) { seen.push_back(id); });
    user.SetCurEquipedProjectileID("PROJ_4");
    user.SetCurEquipedProjectileID("PROJ_4");
    user.OnChangedCurEquipedProjectileID.Unsubscribe(token);
    user.SetCurEquipedProjectileID("PROJ_5");
    EXPECT_EQ(seen, (std::vector<std::string>{"PROJ_4", "PROJ_4"}));
    EXPECT_EQ(user.CurEquipedProjectileID(), "PROJ_5");
}

// A balance may go below zero. Only the int range limits it: signed overflow is undefined in C++,
// so the sum has to be capped without ever overflowing an int.
TEST(UserInfoTest, CoinsHaveNoBoundsButStopAtTheLimitsOfTheirNumber) {
    struct Case {
        int coin, add, endCoin;
    } cases[] = {
        {0, -30, -30},
        {-30, 100, 70},
        {kIntMax - 10, 10, kIntMax},
        {kIntMax - 10, 1000000, kIntMax},  // a reward at its designed maximum into a full purse
        {kIntMax, kIntMax, kIntMax},
        {kIntMin + 5, -1000000, kIntMin},
        {kIntMax, -1, kIntMax - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coin << " + " << c.add);
        UserInfo user;
        user.SetCoin(c.coin);
        user.AddCoin(c.add);
        EXPECT_EQ(user.Coin(), c.endCoin);
    }
}

TEST(UserInfoTest, LogListsEverythingInItsFixedForm) {
    UserInfo user;
    user.SetCurLevel(8);
    user.SetCurExp(40);
    user.SetCurEquipedProjectileID("PROJ_2");
    user.SetTutorialFlag(static_cast<ETutorialFlag>(3));
    user.SetLastRewardedTime("12/20/2026 08:15:00");
    user.SetExpBoosterInfos({{"2026-06-01", "2026-06-11", 0.5f}});
    user.AddProjectileItemInfo("PROJ_1", false);
    user.AddProjectileItemInfo("PROJ_2", true);
    user.SetChallengeInfo("CH_1", 4);
    EXPECT_EQ(user.GetLog(),
              "#### UserInfo Log ####\n"
              "# Level : 8\n"
              "# Exp : 40/900\n"
              "# CurEquipedProjectileID : PROJ_2\n"
              "# TutorialFlag : 3\n"
              "# UserEventFlag : 0\n"
              "# LastRewardedTime : 12/20/2026 08:15:00\n"
              "## Effect ##\n"
              "# EF_SecondAttackPerc : 0.27\n"
              "# EF_BonusAttackRatio : 0.16\n"
              "# EF_LastLifePerc : 0.09\n"
              "# EF_ProjectileSpeedUpRatio : 0.1\n"
              "# EF_GoldArmyTransformationRatio : 0.06\n"
              "# EF_ComboTimeInc : 0.1\n"
              "# EF_BonusExp : 20\n"
              "## Exp Bosster Infos ##\n"
              "# 2026-06-01~2026-06-11 >> 50%\n"
              "## Items ##\n"
              "# PROJ_1, isLocked(False)\n"
              "# PROJ_2, isLocked(True)\n"
              "## Challenge Infos ##\n"
              "# CH_1, ClearedLv(4)\n"
              "############\n");
}

}  // namespace
