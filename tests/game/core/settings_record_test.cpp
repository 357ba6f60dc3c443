// The settings record is taken whole or not at all, and every number must be
// one its field can hold and the game can use.
#include <gtest/gtest.h>

#include "game/core/GameSettingManager.h"

using namespace quorvane;
using nlohmann::json;

namespace {

TEST(SettingsRecord, ABadFieldLeavesTheRecordAsItWasNotHalfRead) {
    GameSettingsAsset a;
    std::string error;
    // fields before the bad one (and the class odds after it) are not taken either
    EXPECT_FALSE(a.FromJson(
        json::parse(R"({"NewUserLevel":5,"BossClearExp":"forty","rarePerc100":30,"legendPerc100":10})"), &error));
    EXPECT_NE(error.find("BossClearExp"), std::string::npos) << error;
    EXPECT_EQ(a.NewUserLevel, 1);
    EXPECT_EQ(a.rarePerc100, 0);
    ASSERT_TRUE(a.FromJson(json::parse(R"({"NewUserLevel":5,"rarePerc100":30,"legendPerc100":10})"), &error)) << error;
    EXPECT_EQ(a.NewUserLevel, 5);
    EXPECT_EQ(a.LegendPerc100(), 10);
}

TEST(SettingsRecord, NumbersOutsideTheirFieldOrTheGamesRangeAreRefused) {
    struct Case {
        const char* field;
        const char* value;
        const char* fragment;
    };
    const Case cases[] = {
        {"NewUserLevel", "4294967298", "NewUserLevel"},  // would wrap round to 2
        {"NewUserLevel", "-1", "0 or more"},
        {"BossClearExp", "2147483648", "BossClearExp"},
        // experience and rewards stop at their designed maximum, far from the top of a whole number
        {"BossClearExp", "2147483647", "from 0 to 1000000, not 2147483647"},
        {"VideoAdsRewardAmount", "1000001", "from 0 to 1000000, not 1000001"},
        {"TimeRewardAmount", "1000001", "from 0 to 1000000, not 1000001"},
        {"ItemRandomUnlockPrice", "-100", "0 or more"},
        {"rarePerc100", "300", "from 0 to 100, not 300"},
        {"legendPerc100", "-50", "from 0 to 100, not -50"},
        {"ArmyCollistionDis", "1e39", "finite number"},
        {"forcedStageType", "4294967298", "stage type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        GameSettingsAsset viaJson;
        std::string error;
        EXPECT_FALSE(viaJson.FromJson(json::parse(std::string("{\"") + c.field + "\":" + c.value + "}"), &error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        GameSettingsAsset viaOverride;
        const json before = viaOverride.ToJson();
        EXPECT_FALSE(viaOverride.SetField(c.field, c.value, &error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_EQ(viaOverride.ToJson(), before);
    }
    GameSettingsAsset edges;
    std::string error;
    EXPECT_TRUE(edges.FromJson(json::parse(R"({"rarePerc100":100,"legendPerc100":0,"NewUserLevel":2147483647,
        "BossClearExp":1000000,"VideoAdsRewardAmount":1000000,"TimeRewardAmount":1000000})"),
                               &error))
        << error;
}

}  // namespace
