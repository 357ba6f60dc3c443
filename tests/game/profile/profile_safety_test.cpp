// The profile never loses the player's data: values it cannot hold are refused
// where they come in, null members read as absent, a protocol value that nests
// without end is refused before anything walks it, a failed save changes
// nothing, an unreadable entry that cannot be kept aside is never overwritten,
// and very many items load in linear time.
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "game/data/DataManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/SimHooks.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
using nlohmann::json;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> KeptFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("profile-damaged-")) files.push_back(entry.path());
    return files;
}

class ProfileSafety : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string error;
        ASSERT_TRUE(engine->prefs().Open(DataDir(), &error)) << error;
        DataManager::CreateInstance();
    }
    void TearDown() override {
        UserInfo::DestroyInstance();
        DataManager::DestroyInstance();
        EngineFixture::TearDown();
    }
    fs::path DataDir() const { return dataDir.path() / "data"; }
    engine::Prefs& prefs() { return engine->prefs(); }

    static json SetProfile(const json& profile) {
        const SimHooks::Command* command = SimHooks::FindCommand("set_profile");
        return (*command)(json{{"cmd", "set_profile"}, {"profile", profile}});
    }
    // The request parsed from its text (copying a very deep value would itself run out of stack).
    static json SetProfileText(const std::string& profile) {
        const SimHooks::Command* command = SimHooks::FindCommand("set_profile");
        return (*command)(json::parse(R"({"cmd":"set_profile","profile":)" + profile + "}"));
    }
    static std::string Error(const json& reply) { return reply.value("error", std::string()); }
};

TEST_F(ProfileSafety, FloatsOutsideSinglePrecisionAreRefusedWhereTheyComeIn) {
    UserInfo* user = UserInfo::CreateInstance();
    user->SetCoin(70);
    for (const double ratio : {1e39, -1e39, 3.5e38}) {
        SCOPED_TRACE(ratio);
        const json reply = SetProfile(
            {{"Coin", 5}, {"expBoosterInfos", {{{"utcStartDate", "a"}, {"utcEndDate", "b"}, {"incExpRatio", ratio}}}}});
        EXPECT_EQ(reply["ok"], false);
        EXPECT_NE(Error(reply).find("expBoosterInfos[0].incExpRatio"), std::string::npos) << reply.dump();
        EXPECT_EQ(user->Coin(), 70);
        EXPECT_TRUE(user->expBoosterInfos().empty());
    }
    // a stored entry with such a value is reported, not read as infinity
    UserData read;
    std::string error;
    EXPECT_FALSE(UserData::FromJsonText(R"({"Coin":9,"expBoosterInfos":[{"incExpRatio":1e39}]})", read, &error));
    EXPECT_NE(error.find("expBoosterInfos[0].incExpRatio"), std::string::npos) << error;

    // a float that is not finite (never read, only made by arithmetic) is never written as null
    UserData odd;
    odd.expBoosterInfos = {{"a", "b", std::numeric_limits<float>::infinity()}, {"c", "d", std::nanf("")}};
    const std::string text = odd.ToJsonText();
    size_t nulls = 0;
    for (size_t at = text.find("null"); at != std::string::npos; at = text.find("null", at + 1)) ++nulls;
    EXPECT_EQ(nulls, 1u) << text;  // the one null is LastRewardedTime
    UserData back;
    ASSERT_TRUE(UserData::FromJsonText(text, back, &error)) << error << "\n" << text;
    EXPECT_EQ(back.expBoosterInfos[0].incExpRatio, std::numeric_limits<float>::max());
    EXPECT_EQ(back.expBoosterInfos[1].incExpRatio, 0.0f);
}

TEST_F(ProfileSafety, ANullMemberReadsAsAbsentAndTheRestIsKept) {
    const std::pair<const char*, std::function<void(const UserData&)>> cases[] = {
        {R"({"Coin":7,"projectileItemInfos":null})",
         [](const UserData& d) { EXPECT_TRUE(d.projectileItemInfos.empty()); }},
        {R"({"Coin":7,"challengeInfos":null})", [](const UserData& d) { EXPECT_TRUE(d.challengeInfos.empty()); }},
        {R"({"Coin":7,"expBoosterInfos":null})", [](const UserData& d) { EXPECT_TRUE(d.expBoosterInfos.empty()); }},
        {R"({"Coin":7,"CurEquipedProjID":null})", [](const UserData& d) { EXPECT_EQ(d.CurEquipedProjID, "PROJ_1"); }},
    };
    for (const auto& [text, check] : cases) {
        SCOPED_TRACE(text);
        UserData read;
        std::string error;
        ASSERT_TRUE(UserData::FromJsonText(text, read, &error)) << error;
        EXPECT_EQ(read.Coin, 7);
        check(read);
    }
}

TEST_F(ProfileSafety, AValueNestedDeeperThanAProfileIsRefusedUnread) {
    UserInfo* user = UserInfo::CreateInstance();
    user->SetCoin(3);
    const json reply = SetProfileText(R"({"Coin":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(Error(reply).find("nests deeper"), std::string::npos) << Error(reply);
    EXPECT_EQ(user->Coin(), 3);
    // the deepest a profile goes is still taken
    EXPECT_EQ(
        SetProfile({{"projectileItemInfos", {{"PROJ_2", {{"projectileID", "PROJ_2"}, {"isLocked", false}}}}}})["ok"],
        true);
}

TEST_F(ProfileSafety, ASetProfileWhoseSaveFailsChangesNothing) {
    UserInfo* user = UserInfo::CreateInstance();
    user->SetCoin(11);
    ASSERT_TRUE(user->SaveToLocal());
    const std::string stored = prefs().GetString(UserInfo::EntryName());
    fs::remove_all(DataDir());  // nowhere to write now

    const json reply = SetProfile({{"Coin", 500}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(Error(reply).find("not saved"), std::string::npos) << Error(reply);
    EXPECT_EQ(user->Coin(), 11);
    EXPECT_EQ(prefs().GetString(UserInfo::EntryName()), stored);  // a later save writes the old profile, not this one
    EXPECT_FALSE(UserInfo::LastSaveError().empty());
}

TEST_F(ProfileSafety, SetProfileTakesOnlyItemsOfTheItemTableWhileAStoredProfileKeepsUnknownOnes) {
    UserInfo* user = UserInfo::CreateInstance();
    const json reply =
        SetProfile({{"projectileItemInfos", {{"PROJ_NOPE", {{"projectileID", "PROJ_NOPE"}, {"isLocked", false}}}}}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(Error(reply).find("projectileItemInfos.PROJ_NOPE: no item"), std::string::npos) << Error(reply);
    EXPECT_FALSE(user->projectileItemInfos().contains("PROJ_NOPE"));

    // an item a newer version knows stays in a stored profile, and set_profile leaves it be
    user->AddProjectileItemInfo("PROJ_FUTURE", false);
    ASSERT_TRUE(user->SaveToLocal());
    UserInfo::DestroyInstance();
    user = UserInfo::CreateInstance();
    EXPECT_FALSE(user->IsLockedItem("PROJ_FUTURE"));
    EXPECT_EQ(SetProfile({{"projectileItemInfos",
                           {{"PROJ_FUTURE", {{"projectileID", "PROJ_FUTURE"}, {"isLocked", true}}},
                            {"PROJ_3", {{"projectileID", "PROJ_3"}, {"isLocked", false}}}}}})["ok"],
              true);
    EXPECT_TRUE(user->IsLockedItem("PROJ_FUTURE"));
    EXPECT_FALSE(user->IsLockedItem("PROJ_3"));
}

TEST_F(ProfileSafety, AHundredThousandItemsRoundTripInOrder) {
    UserData many;
    for (int i = 0; i < 100000; ++i) {
        const std::string id = "PROJ_" + std::to_string((i * 7919) % 100000);  // not in name order
        many.projectileItemInfos.emplace(id, {id, i % 2 == 0});
    }
    const std::string text = many.ToJsonText();
    UserData back;
    std::string error;
    ASSERT_TRUE(UserData::FromJsonText(text, back, &error)) << error;
    EXPECT_EQ(back, many);
    EXPECT_EQ(back.projectileItemInfos.begin()->first, "PROJ_0");
    EXPECT_EQ((back.projectileItemInfos.begin() + 1)->first, "PROJ_7919");
    EXPECT_EQ(back.ToJsonText(), text);

    // a key given twice: its last value, in its first place
    ASSERT_TRUE(UserData::FromJsonText(
        R"({"projectileItemInfos":{"A":{"isLocked":true},"B":{},"A":{"projectileID":"A","isLocked":false}}})", back,
        &error));
    ASSERT_EQ(back.projectileItemInfos.size(), 2u);
    EXPECT_EQ(back.projectileItemInfos.begin()->first, "A");
    EXPECT_EQ(back.projectileItemInfos.at("A"), (UserProjectileItemInfo{"A", false}));
}

TEST_F(ProfileSafety, AnEntryStoredAsANumberIsKeptAsideAndReported) {
    prefs().SetInt(UserInfo::EntryName(), 12345);
    UserInfo* user = UserInfo::CreateInstance();
    ASSERT_FALSE(user->KeptDamagedEntry().empty());
    EXPECT_EQ(ReadFile(user->KeptDamagedEntry()), "12345");
    EXPECT_TRUE(user->SaveToLocal());
}

// A file size limit below the damaged entry's size: the copy cannot be written
// completely, so the entry must stay as it is for good.
TEST_F(ProfileSafety, AnUnreadableEntryThatCannotBeKeptAsideIsNeverOverwritten) {
    const std::string damaged(8000, 'Q');
    prefs().SetString(UserInfo::EntryName(), damaged);
    ASSERT_TRUE(prefs().Save());

    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{1024, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    UserInfo* user = UserInfo::CreateInstance();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(user->EntryIsProtected());
    EXPECT_TRUE(KeptFiles(DataDir()).empty());  // no partial copy left behind
    user->SetCoin(99);                          // play goes on in memory
    std::string error;
    EXPECT_FALSE(user->SaveToLocal(&error));
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    ASSERT_TRUE(prefs().Save());  // other preferences still save, the entry with them as it was
    engine::Prefs again;
    ASSERT_TRUE(again.Open(DataDir()));
    EXPECT_EQ(again.GetString(UserInfo::EntryName()), damaged);
}

}  // namespace
