/*
 * Runs the automation commands on a live profile: a JSON request is looked up by its "cmd" member,
 * the command is called, and the tests check both its reply and what it did to the UserInfo
 * singleton. State is read the other way, by letting SimHooks fill an empty object. The singletons
 * are shared with the commands, so every test starts from fresh ones.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/data/DataManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/SimHooks.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
using nlohmann::json;

namespace {

class ProfileSimHooksTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        DataManager::CreateInstance();  // the item table set_profile checks ids against
        UserInfo::CreateInstance();
    }
    // Tears down in the reverse order of SetUp, so the fixture's engine outlasts both singletons.
    void TearDown() override {
        UserInfo::DestroyInstance();
        DataManager::DestroyInstance();
        EngineFixture::TearDown();
    }
    static json Run(const json& request) {
        const SimHooks::Command* command = SimHooks::FindCommand(request.at("cmd").get<std::string>());
        // An unknown command becomes an ordinary error reply, so the caller's check fails with a
        // message instead of the test calling through a null pointer.
        if (!command) return SimHooks::Error("no such command");
        return (*command)(request);
    }
    static json State() {
        json state = json::object();
        SimHooks::WriteState(state);
        return state;
    }
};

TEST_F(ProfileSimHooksTest, StateShowsTheStoredProfileAndNewItems) {
    UserInfo::Instance()->NewItems = {"PROJ_4", "PROJ_2"};
    UserInfo::Instance()->SetExpBoosterInfos({{"a", "b", 0.1f}});
    const json state = State();
    EXPECT_EQ(state.at("profile"), json(UserInfo::Instance()->data->ToJson()));
    EXPECT_EQ(state.at("profile").at("LastRewardedTime"), nullptr);
    // Widened to double, 0.1f would print as 0.10000000149011612, so the state must carry the
    // short form.
    EXPECT_EQ(state.at("profile").at("expBoosterInfos")[0].at("incExpRatio").dump(), "0.1");
    EXPECT_EQ(state.at("newItems"), json({"PROJ_4", "PROJ_2"}));
}

TEST_F(ProfileSimHooksTest, SetProfileMergesTheGivenMembersAndSaves) {
    UserInfo::Instance()->SetCoin(5);
    const json reply =
        Run(json::parse(R"({"cmd":"set_profile","profile":{"Level":9,"TutorialFlag":15,)"
                        R"("projectileItemInfos":{"PROJ_2":{"projectileID":"PROJ_2","isLocked":false}}}})"));
    ASSERT_EQ(reply, json({{"ok", true}}));
    UserInfo* user = UserInfo::Instance();
    EXPECT_EQ(user->CurLevel(), 9);
    EXPECT_EQ(user->Coin(), 5);  // not given: kept
    EXPECT_TRUE(user->IsClearedTutorial(ETutorialFlag::IngameTutorial_4));
    EXPECT_FALSE(user->IsLockedItem("PROJ_2"));

    // saved: a new run reads it back
    const UserData expected = *user->data;
    UserInfo::DestroyInstance();
    // Emptied before reopening, so the profile compared below has to come from what Open reads.
    engine->prefs().DeleteAll();
    std::string error;
    ASSERT_TRUE(engine->prefs().Open(dataDir.path() / "data", &error)) << error;
    EXPECT_EQ(*UserInfo::CreateInstance()->data, expected);
}

TEST_F(ProfileSimHooksTest, BadArgumentsAreRefusedAndChangeNothing) {
    UserInfo::Instance()->SetCurLevel(4);
    // The last case pairs a good Level with a bad Coin: Level must stay 4, not become 2, so a
    // request is applied whole or not at all.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"cmd":"set_profile"})", "\"profile\" must be an object"},
        {R"({"cmd":"set_profile","profile":[1]})", "\"profile\" must be an object"},
        {R"({"cmd":"set_profile","profile":{"Lvl":3}})", "\"Lvl\" is not a profile member"},
        {R"({"cmd":"set_profile","profile":{"Level":2,"Coin":"many"}})", "Coin: expected a whole number"},
    };
    for (const auto& [request, message] : cases) {
        SCOPED_TRACE(request);
        const json reply = Run(json::parse(request));
        EXPECT_EQ(reply.at("ok"), false);
        EXPECT_NE(reply.at("error").get<std::string>().find(message), std::string::npos) << reply.dump();
        EXPECT_EQ(UserInfo::Instance()->CurLevel(), 4);
    }
}

}  // namespace
