/*
 * Pins down the text form of a profile: what ToJsonText writes, what FromJsonText accepts, and
 * which error it gives for the rest. Several tests compare whole strings, so member order, spacing
 * and number format are all part of the contract. Reading is lenient about missing and unknown
 * members but strict about the kind of value in a known one.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "game/profile/UserData.h"

using namespace quorvane;

namespace {

// Must stay exactly as the writer would print it, without spaces and with members in the writer's
// order, because the round trip below compares it character for character.
const char* kExampleProfile =
    R"({"Level":3,"CurExp":120,"Coin":450,"CurEquipedProjID":"PROJ_2","LastRewardedTime":null,"TutorialFlag":3,)"
    R"("UserEventFlag":0,"projectileItemInfos":{"PROJ_1":{"projectileID":"PROJ_1","isLocked":false},)"
    R"("PROJ_2":{"projectileID":"PROJ_2","isLocked":false}},"challengeInfos":{},"expBoosterInfos":[]})";

TEST(UserDataJsonTest, NewProfileWritesEveryMemberInOrderWithNullRewardTime) {
    EXPECT_EQ(
        UserData{}.ToJsonText(),
        R"({"Level":0,"CurExp":0,"Coin":0,"CurEquipedProjID":"PROJ_1","LastRewardedTime":null,)"
        R"("TutorialFlag":0,"UserEventFlag":0,"projectileItemInfos":{},"challengeInfos":{},"expBoosterInfos":[]})");
}

TEST(UserDataJsonTest, ExampleProfileReadsAndWritesBackTheSameText) {
    UserData data;
    std::string error;
    ASSERT_TRUE(UserData::FromJsonText(kExampleProfile, data, &error)) << error;
    EXPECT_EQ(data.Level, 3);
    EXPECT_EQ(data.CurExp, 120);
    EXPECT_EQ(data.Coin, 450);
    EXPECT_EQ(data.CurEquipedProjID, "PROJ_2");
    EXPECT_EQ(data.LastRewardedTime, std::nullopt);
    EXPECT_EQ(data.TutorialFlag, static_cast<ETutorialFlag>(3));
    ASSERT_EQ(data.projectileItemInfos.size(), 2u);
    EXPECT_EQ(data.projectileItemInfos.at("PROJ_2"), (UserProjectileItemInfo{"PROJ_2", false}));
    EXPECT_EQ(data.ToJsonText(), kExampleProfile);
}

// Both maps are filled against alphabetical order, so a container that sorts its keys would write
// PROJ_1 before PROJ_9 and fail here.
TEST(UserDataJsonTest, MapsKeepTheOrderOfTheirMembers) {
    const std::string text = R"({"projectileItemInfos":{"PROJ_9":{"projectileID":"PROJ_9","isLocked":true},)"
                             R"("PROJ_1":{"projectileID":"PROJ_1","isLocked":false}},)"
                             R"("challengeInfos":{"CH_2":{"challengeId":"CH_2","clearedStageLevel":4},)"
                             R"("CH_1":{"challengeId":"CH_1","clearedStageLevel":9}}})";
    UserData data;
    ASSERT_TRUE(UserData::FromJsonText(text, data));
    const std::string written = data.ToJsonText();
    // The search has to start at the map: CurEquipedProjID is written earlier and holds "PROJ_1"
    // by default, which would otherwise be found first.
    const size_t items = written.find("projectileItemInfos");
    EXPECT_LT(written.find("PROJ_9", items), written.find("PROJ_1", items));
    EXPECT_LT(written.find("CH_2"), written.find("CH_1"));
}

// Each value is written with the fewest digits that still read back as the same float:
// 0.123456789f needs only 0.12345679. A whole value keeps its ".0".
TEST(UserDataJsonTest, FloatsAreShortestAndAlwaysHaveADecimalPoint) {
    const std::pair<float, const char*> cases[] = {
        {0.5f, "0.5"},     {1.0f, "1.0"}, {0.1f, "0.1"},        {0.25f, "0.25"},
        {2.0f, "2.0"},     {0.3f, "0.3"}, {1.0e-5f, "1.0e-05"}, {0.123456789f, "0.12345679"},
        {-0.75f, "-0.75"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        UserData data;
        data.expBoosterInfos.push_back({"a", "b", value});
        const std::string json = data.ToJsonText();
        // The closing brace makes this match the full number; without it "0.1" would also be found
        // inside 0.10000000149011612. It relies on incExpRatio being the last member of a booster.
        EXPECT_NE(json.find(std::string(R"("incExpRatio":)") + text + "}"), std::string::npos) << json;
        // the object form (what the automation state prints) shows the same digits
        if (!std::strchr(text, 'e')) {
            // Exponent values are left out because the library's own dump writes 1e-05, without
            // the ".0" the text form has.
            EXPECT_EQ(nlohmann::json(data.ToJson())["expBoosterInfos"][0]["incExpRatio"].dump(), text);
        }
        UserData back;
        ASSERT_TRUE(UserData::FromJsonText(json, back));
        // Exact equality is intended: the short text must lose nothing.
        EXPECT_EQ(back.expBoosterInfos[0].incExpRatio, value);
    }
}

// Unknown members are skipped at the top level ("Nickname") and inside an item ("extra") alike.
TEST(UserDataJsonTest, MissingMembersKeepNewProfileValuesAndUnknownOnesAreIgnored) {
    UserData data;
    std::string error;
    ASSERT_TRUE(UserData::FromJsonText(
        R"({"Level":5,"Nickname":"x","projectileItemInfos":{"PROJ_1":{"projectileID":"PROJ_1","isLocked":false,"extra":1}}})",
        data, &error))
        << error;
    UserData expected;
    expected.Level = 5;
    expected.projectileItemInfos["PROJ_1"] = {"PROJ_1", false};
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(data.expBoosterInfos.empty());
    EXPECT_EQ(data.CurEquipedProjID, "PROJ_1");
}

// Null, an empty string and a time are three different states, so an empty string must not come
// back as nullopt.
TEST(UserDataJsonTest, RewardTimeTextAndEmptyTextAreKeptApartFromNull) {
    for (const char* time : {"12/20/2026 08:15:00", ""}) {
        UserData data;
        data.LastRewardedTime = time;
        UserData back;
        ASSERT_TRUE(UserData::FromJsonText(data.ToJsonText(), back));
        EXPECT_EQ(back.LastRewardedTime, std::optional<std::string>(time));
    }
}

// The error gives the path to the bad value, with map keys after a dot and zero-based list
// positions in brackets: expBoosterInfos[1] is the second booster, reached after the first one
// read well. 3000000000 is refused as Coin because it is above 2147483647, the largest 32-bit int.
TEST(UserDataJsonTest, MembersOfTheWrongKindAreRefusedNamingTheMember) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"Level":"three"})", "Level: expected a whole number"},
        {R"({"Coin":3000000000})", "Coin: expected a whole number"},
        {R"({"CurExp":1.5})", "CurExp: expected a whole number"},
        {R"({"CurEquipedProjID":7})", "CurEquipedProjID: expected a string or null"},
        {R"({"projectileItemInfos":[]})", "projectileItemInfos: expected an object"},
        {R"({"projectileItemInfos":{"PROJ_1":{"isLocked":"no"}}})",
         "projectileItemInfos.PROJ_1.isLocked: expected true or false"},
        {R"({"challengeInfos":{"CH_1":{"clearedStageLevel":null}}})",
         "challengeInfos.CH_1.clearedStageLevel: expected a whole number"},
        {R"({"expBoosterInfos":[{"incExpRatio":0.5},{"incExpRatio":"lots"}]})",
         "expBoosterInfos[1].incExpRatio: expected a number"},
        {R"([1,2])", "not a JSON object"},
        {R"({"Level":3)", "not JSON"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        UserData data;
        // Differs from the default of 0, so a failed read that reset the target to a new profile
        // would be caught as well.
        data.Coin = 77;
        std::string error;
        EXPECT_FALSE(UserData::FromJsonText(text, data, &error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_EQ(data.Coin, 77);  // unchanged
    }
}

// The value counts, not the way it is written: 4.0 reads as 4, while the 1.5 in the test above is
// refused.
TEST(UserDataJsonTest, WholeNumbersWrittenWithAPointStillRead) {
    UserData data;
    ASSERT_TRUE(UserData::FromJsonText(R"({"Level":4.0,"TutorialFlag":5})", data));
    EXPECT_EQ(data.Level, 4);
    EXPECT_EQ(static_cast<int>(data.TutorialFlag), 5);
}

}  // namespace
