// NetworkManager when the backend misbehaves: an expired session is signed
// in again once and the call made again; a game's report the server could
// not take is kept in the profile and sent at the next sign-in; every member
// of every answer is read with its type checked, and a wrongly typed answer
// is a failed one that leaves the profile whole.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/online/BackendClient.h"
#include "game/online/MainThreadDispatcher.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeBackend.h"

using nlohmann::json;
using quorvane::BackendError;
using quorvane::NetworkManager;
using quorvane::UserInfo;

namespace {

using testing_support::FakeBackend;
using Outcome = FakeBackend::Answer;

Outcome Ok(json result) { return Outcome::Ok(std::move(result)); }
// A failed call: the answer's status (0: no answer came) and the server's name of the error.
Outcome Error(int status, std::string name = "") { return Outcome::Refused("failed", status, std::move(name)); }

class NetworkResilience : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        quorvane::GameSettingManager::CreateInstance();
        quorvane::DataManager::CreateInstance();
        NetworkManager::CreateInstance();
        UserInfo::CreateInstance();
        user = UserInfo::Instance();
        quorvane::MainThreadDispatcher::Clear();
        engine->AddSystem<quorvane::MainThreadDispatcher>();
        // The answers come from the two queues, one outcome per call; a call with
        // nothing queued gets no answer at all, a sign-in with nothing queued fails.
        auto owned = std::make_unique<FakeBackend>();
        backend = owned.get();
        backend->decide = [this](const FakeBackend::Call& call) {
            if (call.function.rfind("Login", 0) == 0) {
                const bool ok = !logins.empty() && logins.front();
                if (!logins.empty()) logins.pop_front();
                return ok ? Outcome::SignedIn("P1") : Error(400);
            }
            if (answers.empty()) return Error(0);
            Outcome o = answers.front();
            answers.pop_front();
            return o;
        };
        NetworkManager::SetBackendClient(std::move(owned));
        while (!NetworkManager::TakeNotice().empty()) {}
    }
    void TearDown() override {
        NetworkManager::SetBackendClient(nullptr);
        quorvane::MainThreadDispatcher::Clear();
        UserInfo::DestroyInstance();
        NetworkManager::DestroyInstance();
        quorvane::DataManager::DestroyInstance();
        quorvane::GameSettingManager::DestroyInstance();
        EngineFixture::TearDown();
    }
    // Signs in as a guest once, so that the manager knows how to sign in again.
    void GuestSignIn() {
        logins.push_back(true);
        std::string result;
        NetworkManager::LoginWithGuest([&](const std::string& r) { result = r; });
        Frames(2);
        ASSERT_EQ(result, NetworkManager::RESULT_SUCCESS);
    }
    std::vector<std::string> Notices() {
        std::vector<std::string> out;
        for (std::string n = NetworkManager::TakeNotice(); !n.empty(); n = NetworkManager::TakeNotice())
            out.push_back(n);
        return out;
    }
    // A classic game opened on the server as `id` and its result sent.
    std::string PlayClassic(const std::string& id, Outcome resultAnswer) {
        answers.push_back(Ok({{"gameId", id}, {"seed", 7}}));
        NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, nullptr);
        Frames(1);
        answers.push_back(std::move(resultAnswer));
        std::string result;
        NetworkManager::GameResultProc_Classic(6, 40, 7, {"boss_1_7"}, std::chrono::system_clock::now(),
                                               [&](const std::string& r) { result = r; });
        Frames(2);
        return result;
    }
    // The sign-ins so far, and what the last one asked for.
    int SignIns() const { return static_cast<int>(backend->CallsOf("LoginWithAndroidDeviceID").size()); }
    FakeBackend* backend = nullptr;
    std::deque<Outcome> answers;
    std::deque<bool> logins;  // true: the next sign-in works
    UserInfo* user = nullptr;
};

const json kGameResult = {{"coin", 90}, {"level", 3}, {"curExp", 17}, {"newItems", {"PROJ_BOSS_7"}}};

TEST_F(NetworkResilience, AnExpiredSessionIsSignedInAgainOnceAndTheCallMadeAgain) {
    GuestSignIn();
    user->SetCoin(10);
    // 401, a sign-in that renews the session only, the same call again.
    answers = {Error(401, "NotAuthenticated"), Ok({{"coin", 50}})};
    logins = {true};
    std::string result;
    NetworkManager::AddGold(40, [&](const std::string& r) { result = r; });
    Frames(4);
    EXPECT_EQ(result, NetworkManager::RESULT_SUCCESS);
    EXPECT_EQ(user->Coin(), 50);
    EXPECT_EQ(SignIns(), 2);
    EXPECT_FALSE(backend->Last("LoginWithAndroidDeviceID").info.GetUserVirtualCurrency)
        << "the profile is not loaded again";
    ASSERT_EQ(backend->CallsOf("AddCoin").size(), 2u);
    EXPECT_EQ(backend->CallsOf("AddCoin")[0].args, backend->CallsOf("AddCoin")[1].args);

    // A second 401 after the new sign-in is an error: no loop.
    answers = {Error(401, "NotAuthenticated"), Error(401, "NotAuthenticated")};
    logins = {true};
    NetworkManager::SetTutorialFlag(quorvane::ETutorialFlag::IngameTutorial_2,
                                    [&](const std::string& r) { result = r; });
    Frames(4);
    EXPECT_EQ(result, NetworkManager::RESULT_ERROR);
    EXPECT_EQ(SignIns(), 3);
    // A sign-in that fails ends the call as an error, the profile as it was.
    answers = {Error(401, "NotAuthenticated")};
    logins = {false};
    NetworkManager::AddGold(40, [&](const std::string& r) { result = r; });
    Frames(4);
    EXPECT_EQ(result, NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->Coin(), 50);
}

TEST_F(NetworkResilience, AResultTheServerCouldNotTakeIsKeptAndConfirmedAtTheNextSignIn) {
    GuestSignIn();
    user->SetCoin(21);
    // No answer: kept in the profile, the player told.
    EXPECT_EQ(PlayClassic("g1", Error(0)), NetworkManager::RESULT_ERROR);
    ASSERT_EQ(user->data->pendingReports.size(), 1u);
    EXPECT_EQ(user->Coin(), 21) << "the game's own values stay meanwhile";
    EXPECT_EQ(Notices(), std::vector<std::string>{"Message/ResultKept"});
    // The server's own fault and an expired session that cannot be renewed keep it too.
    logins = {false};
    EXPECT_EQ(PlayClassic("g2", Error(401, "NotAuthenticated")), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(PlayClassic("g3", Error(503)), NetworkManager::RESULT_ERROR);
    ASSERT_EQ(user->data->pendingReports.size(), 3u);
    // A refusal is not kept: it would be refused again.
    EXPECT_EQ(PlayClassic("g4", Error(400, "CloudScriptRefused")), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->data->pendingReports.size(), 3u);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Message/ResultKept", "Message/ResultRefused"}));

    // The kept reports survive a save and a load of the profile.
    const std::string saved = user->data->ToJsonText();
    quorvane::UserData back;
    ASSERT_TRUE(quorvane::UserData::FromJsonText(saved, back));
    EXPECT_EQ(back.pendingReports, user->data->pendingReports);

    // The next sign-in sends them, in order, as they were: taken, taken before, taken.
    backend->calls.clear();
    answers = {Ok(kGameResult), Error(409, "GameAlreadyReported"),
               Ok({{"coin", 95}, {"level", 3}, {"curExp", 57}, {"newItems", json::array()}})};
    GuestSignIn();
    Frames(6);
    const auto sent = backend->CallsOf("gameResultProc");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].args["gameId"], "g1");
    EXPECT_EQ(sent[1].args["gameId"], "g2");
    EXPECT_EQ(sent[2].args["gameId"], "g3");
    EXPECT_TRUE(user->data->pendingReports.empty());
    EXPECT_EQ(user->Coin(), 95);
    EXPECT_EQ(user->CurExp(), 57);
    EXPECT_FALSE(user->IsLockedItem("PROJ_BOSS_7"));
    EXPECT_EQ(Notices(), std::vector<std::string>{"Message/KeptResultsConfirmed"});

    // A result of a game the server never opened cannot be taken later: not kept.
    answers = {Error(0)};  // the opening gets no answer
    NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, nullptr);
    Frames(1);
    answers = {Error(0)};
    NetworkManager::GameResultProc_Classic(1, 1, 1, {}, std::chrono::system_clock::now(), nullptr);
    Frames(2);
    EXPECT_TRUE(user->data->pendingReports.empty());
}

TEST_F(NetworkResilience, ARewardTheServerRefusesIsToldToThePlayer) {
    GuestSignIn();
    answers = {Error(400, "CloudScriptRefused")};
    NetworkManager::AddGold(40, nullptr);
    Frames(2);
    answers = {Error(0)};
    NetworkManager::TakeTimeReward(60, std::chrono::system_clock::now(), nullptr);
    Frames(2);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Message/RewardRefused", "Message/14"}));
    // The stamp a claim keeps is the one the server answers, not the one sent.
    answers = {Ok({{"coin", 160}, {"time", "03/05/2024 07:08:11"}})};
    NetworkManager::TakeTimeReward(60, std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{7},
                                   nullptr);
    Frames(2);
    EXPECT_EQ(user->LastRewardedTime(), "03/05/2024 07:08:11");
    EXPECT_EQ(user->Coin(), 160);
}

TEST_F(NetworkResilience, AWronglyTypedMemberMakesAFailedAnswerAndTheProfileStaysWhole) {
    GuestSignIn();
    user->SetCoin(33);
    user->SetCurLevel(4);
    user->SetCurExp(12);
    user->SetLastRewardedTime("01/01/2024 00:00:00");
    const std::string before = user->data->ToJsonText();
    struct Case {
        const char* function;
        json answer;
    } cases[] = {
        {"AddCoin", {{"coin", "250"}}},
        {"AddCoin", {{"coin", 2.5}}},
        {"AddCoin", {{"coin", 5000000000LL}}},
        {"gameResultProc", {{"coin", 1}, {"level", "3"}, {"curExp", 1}, {"newItems", json::array()}}},
        {"gameResultProc", {{"coin", 1}, {"level", 3}, {"curExp", 1}, {"newItems", {1}}}},
        {"gameResultProc", {{"coin", 1}, {"level", 3}, {"curExp", 1}}},
        {"gameResultProc", json::array()},
        {"unlockProjectileItem_v2", {{"result", "SUCCESS"}, {"itemId", "PROJ_3"}, {"coin", "1"}}},
        {"unlockProjectileItem_v2", {{"result", 1}}},
        {"takeTimeReward", {{"coin", 1}, {"time", 5}}},
        {"takeTimeReward", {{"coin", 1}, {"time", "not a time"}}},
    };
    for (const auto& c : cases) {
        answers = {Ok(c.answer)};
        std::string result;
        const std::string f = c.function;
        auto done = [&](const std::string& r) { result = r; };
        if (f == "AddCoin") NetworkManager::AddGold(40, done);
        else if (f == "gameResultProc")
            NetworkManager::GameResultProc_Classic(1, 1, 1, {}, std::chrono::system_clock::now(), done);
        else if (f == "unlockProjectileItem_v2")
            NetworkManager::UnlockProjectileItem("PROJ_3",
                                                 [&](const std::string& r, const std::string&) { result = r; });
        else NetworkManager::TakeTimeReward(60, std::chrono::system_clock::now(), done);
        Frames(2);
        EXPECT_EQ(result, NetworkManager::RESULT_ERROR) << f << " " << c.answer.dump();
        EXPECT_EQ(user->data->ToJsonText(), before) << f << " " << c.answer.dump();
    }

    // Sign-ins: a wrongly typed member anywhere in the combined information.
    auto ro = [](json v) { return json{{"Value", std::move(v)}}; };
    const json payloads[] = {
        {{"UserReadOnlyData",
          {{"exp_booster_infos",
            ro(R"([{"utcStartDate":"2024-01-01","utcEndDate":"2030-01-01","incExpRatio":"0.5"}])")}}}},
        {{"UserReadOnlyData", {{"exp_booster_infos", ro("[1]")}}}},
        {{"UserReadOnlyData", {{"exp_booster_infos", ro("{not json")}}}},
        {{"UserReadOnlyData", {{"user_ch_infos", ro(R"([{"id":"ch_1","clearedLv":"5"}])")}}}},
        {{"UserReadOnlyData", {{"user_level", ro(5)}}}},
        {{"UserReadOnlyData", {{"user_exp", 7}}}},
        {{"UserVirtualCurrency", {{"CO", "500"}}}},
        {{"UserInventory", {{"ItemId", "PROJ_2"}}}},
        {{"UserInventory", {{{"ItemId", 2}}}}},
        {{"PlayerProfile", {{"DisplayName", 5}}}},
        {{"TitleData", {{"min_app_version", 1.3}}}},
        {{"UserData", {{"tutorial_flag", ro(5)}}}},
        {{"UserData", "x"}},
    };
    for (const json& payload : payloads) {
        auto owned = std::make_unique<FakeBackend>();
        owned->answers["LoginWithAndroidDeviceID"] = Outcome::SignedIn("P2", payload);
        FakeBackend* raw = owned.get();
        NetworkManager::SetBackendClient(std::move(owned));
        std::string result;
        NetworkManager::LoginWithGuest([&](const std::string& r) { result = r; });
        Frames(2);
        EXPECT_EQ(result, NetworkManager::RESULT_ERROR) << payload.dump();
        EXPECT_FALSE(raw->IsClientLoggedIn())
            << "the session of a sign-in that was not taken is dropped: " << payload.dump();
        EXPECT_EQ(user->data->ToJsonText(), before) << payload.dump();
        EXPECT_NE(user->PlayfabID, "P2") << payload.dump();
    }
}

}  // namespace
