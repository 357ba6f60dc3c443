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

using quorvane::BackendError;
using quorvane::NetworkManager;
using quorvane::UserInfo;
using nlohmann::json;

namespace {

// One scripted outcome of a call: a result, or an error with the answer's status and name.
struct Outcome {
    json result = json::object();
    int status = 200;  // 200: the result; 0: no answer; else an error of that status
    std::string errorName;
    static Outcome Ok(json r) { return {std::move(r), 200, ""}; }
    static Outcome Error(int status, std::string name = "") { return {json(), status, std::move(name)}; }
};

// A backend whose answers come from queues, one outcome per call, delivered
// from the frame loop; a call with nothing queued answers no answer at all.
class QueueBackend : public quorvane::IBackendClient {
public:
    struct Call {
        std::string function;
        json args;
    };
    std::vector<Call> calls;
    std::deque<Outcome> answers;
    std::deque<bool> logins;  // true: the next sign-in succeeds
    int loginCount = 0;
    bool loggedIn = true;
    quorvane::PlayerInfoRequestParams lastLoginInfo;

    bool IsClientLoggedIn() const override { return loggedIn; }
    void SignOut() override { loggedIn = false; }
    void LoginWithAndroidDeviceID(const std::string&, const std::string&, const std::string&,
                                  const quorvane::PlayerInfoRequestParams& info, LoginCallback callback) override {
        ++loginCount;
        lastLoginInfo = info;
        const bool ok = !logins.empty() && logins.front();
        if (!logins.empty()) logins.pop_front();
        quorvane::MainThreadDispatcher::Post([callback, ok] {
            quorvane::BackendLoginResult r;
            r.PlayFabId = "P1";
            BackendError e{"refused", "refused", 400};
            if (ok) callback(&r, nullptr);
            else callback(nullptr, &e);
        });
    }
    void LoginWithCustomID(const std::string&, const quorvane::PlayerInfoRequestParams&, LoginCallback) override {}
    void LoginWithGoogleAccount(const std::string&, const quorvane::PlayerInfoRequestParams&, LoginCallback) override {}
    void LinkGoogleAccount(const std::string&, bool, SimpleCallback) override {}
    void UpdateUserTitleDisplayName(const std::string&, DisplayNameCallback) override {}
    void UpdateUserData(const std::map<std::string, std::string>&, SimpleCallback callback) override {
        const Outcome o = Next();
        quorvane::MainThreadDispatcher::Post([callback, o] {
            BackendError e{"failed", "failed", o.status, o.errorName};
            callback(o.status == 200 ? nullptr : &e);
        });
    }
    void ExecuteCloudScript(const std::string& name, const json& args, CloudScriptCallback callback) override {
        calls.push_back({name, args});
        const Outcome o = Next();
        quorvane::MainThreadDispatcher::Post([callback, o] {
            BackendError e{"failed", "failed", o.status, o.errorName};
            if (o.status != 200) return callback(nullptr, &e);
            callback(&o.result, nullptr);
        });
    }
    void GetTime(TimeCallback callback) override {
        const Outcome o = Next();
        quorvane::MainThreadDispatcher::Post([callback, o] {
            BackendError e{"failed", "failed", o.status, o.errorName};
            const TimePoint t = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5};
            if (o.status != 200) return callback(nullptr, &e);
            callback(&t, nullptr);
        });
    }

private:
    Outcome Next() {
        if (answers.empty()) return Outcome::Error(0);
        Outcome o = answers.front();
        answers.pop_front();
        return o;
    }
};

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
        auto owned = std::make_unique<QueueBackend>();
        backend = owned.get();
        NetworkManager::SetBackendClient(std::move(owned));
        while (!NetworkManager::TakeNotice().empty()) {
        }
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
        backend->logins.push_back(true);
        std::string result;
        NetworkManager::LoginWithGuest([&](const std::string& r) { result = r; });
        Frames(2);
        ASSERT_EQ(result, NetworkManager::RESULT_SUCCESS);
    }
    std::vector<std::string> Notices() {
        std::vector<std::string> out;
        for (std::string n = NetworkManager::TakeNotice(); !n.empty(); n = NetworkManager::TakeNotice()) out.push_back(n);
        return out;
    }
    // A classic game opened on the server as `id` and its result sent.
    std::string PlayClassic(const std::string& id, Outcome resultAnswer) {
        backend->answers.push_back(Outcome::Ok({{"gameId", id}, {"seed", 7}}));
        NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, nullptr);
        Frames(1);
        backend->answers.push_back(std::move(resultAnswer));
        std::string result;
        NetworkManager::GameResultProc_Classic(6, 40, 7, {"boss_1_7"}, std::chrono::system_clock::now(),
                                               [&](const std::string& r) { result = r; });
        Frames(2);
        return result;
    }
    QueueBackend* backend = nullptr;
    UserInfo* user = nullptr;
};

const json kGameResult = {{"coin", 90}, {"level", 3}, {"curExp", 17}, {"newItems", {"PROJ_BOSS_7"}}};

TEST_F(NetworkResilience, AnExpiredSessionIsSignedInAgainOnceAndTheCallMadeAgain) {
    GuestSignIn();
    user->SetCoin(10);
    // 401, a sign-in that renews the session only, the same call again.
    backend->answers = {Outcome::Error(401, "NotAuthenticated"), Outcome::Ok({{"coin", 50}})};
    backend->logins = {true};
    std::string result;
    NetworkManager::AddGold(40, [&](const std::string& r) { result = r; });
    Frames(4);
    EXPECT_EQ(result, NetworkManager::RESULT_SUCCESS);
    EXPECT_EQ(user->Coin(), 50);
    EXPECT_EQ(backend->loginCount, 2);
    EXPECT_FALSE(backend->lastLoginInfo.GetUserVirtualCurrency) << "the profile is not loaded again";
    ASSERT_EQ(backend->calls.size(), 2u);
    EXPECT_EQ(backend->calls[0].args, backend->calls[1].args);

    // A second 401 after the new sign-in is an error: no loop.
    backend->answers = {Outcome::Error(401, "NotAuthenticated"), Outcome::Error(401, "NotAuthenticated")};
    backend->logins = {true};
    NetworkManager::SetTutorialFlag(quorvane::ETutorialFlag::IngameTutorial_2, [&](const std::string& r) { result = r; });
    Frames(4);
    EXPECT_EQ(result, NetworkManager::RESULT_ERROR);
    EXPECT_EQ(backend->loginCount, 3);
    // A sign-in that fails ends the call as an error, the profile as it was.
    backend->answers = {Outcome::Error(401, "NotAuthenticated")};
    backend->logins = {false};
    NetworkManager::AddGold(40, [&](const std::string& r) { result = r; });
    Frames(4);
    EXPECT_EQ(result, NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->Coin(), 50);
}

TEST_F(NetworkResilience, AResultTheServerCouldNotTakeIsKeptAndConfirmedAtTheNextSignIn) {
    GuestSignIn();
    user->SetCoin(21);
    // No answer: kept in the profile, the player told.
    EXPECT_EQ(PlayClassic("g1", Outcome::Error(0)), NetworkManager::RESULT_ERROR);
    ASSERT_EQ(user->data->pendingReports.size(), 1u);
    EXPECT_EQ(user->Coin(), 21) << "the game's own values stay meanwhile";
    EXPECT_EQ(Notices(), std::vector<std::string>{"Message/ResultKept"});
    // The server's own fault and an expired session that cannot be renewed keep it too.
    backend->logins = {false};
    EXPECT_EQ(PlayClassic("g2", Outcome::Error(401, "NotAuthenticated")), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(PlayClassic("g3", Outcome::Error(503)), NetworkManager::RESULT_ERROR);
    ASSERT_EQ(user->data->pendingReports.size(), 3u);
    // A refusal is not kept: it would be refused again.
    EXPECT_EQ(PlayClassic("g4", Outcome::Error(400, "CloudScriptRefused")), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->data->pendingReports.size(), 3u);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Message/ResultKept", "Message/ResultRefused"}));

    // The kept reports survive a save and a load of the profile.
    const std::string saved = user->data->ToJsonText();
    quorvane::UserData back;
    ASSERT_TRUE(quorvane::UserData::FromJsonText(saved, back));
    EXPECT_EQ(back.pendingReports, user->data->pendingReports);

    // The next sign-in sends them, in order, as they were: taken, taken before, taken.
    backend->calls.clear();
    backend->answers = {Outcome::Ok(kGameResult), Outcome::Error(409, "GameAlreadyReported"),
                        Outcome::Ok({{"coin", 95}, {"level", 3}, {"curExp", 57}, {"newItems", json::array()}})};
    GuestSignIn();
    Frames(6);
    ASSERT_EQ(backend->calls.size(), 3u);
    EXPECT_EQ(backend->calls[0].args["gameId"], "g1");
    EXPECT_EQ(backend->calls[1].args["gameId"], "g2");
    EXPECT_EQ(backend->calls[2].args["gameId"], "g3");
    EXPECT_TRUE(user->data->pendingReports.empty());
    EXPECT_EQ(user->Coin(), 95);
    EXPECT_EQ(user->CurExp(), 57);
    EXPECT_FALSE(user->IsLockedItem("PROJ_BOSS_7"));
    EXPECT_EQ(Notices(), std::vector<std::string>{"Message/KeptResultsConfirmed"});

    // A result of a game the server never opened cannot be taken later: not kept.
    backend->answers = {Outcome::Error(0)};  // the opening gets no answer
    NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, nullptr);
    Frames(1);
    backend->answers = {Outcome::Error(0)};
    NetworkManager::GameResultProc_Classic(1, 1, 1, {}, std::chrono::system_clock::now(), nullptr);
    Frames(2);
    EXPECT_TRUE(user->data->pendingReports.empty());
}

TEST_F(NetworkResilience, ARewardTheServerRefusesIsToldToThePlayer) {
    GuestSignIn();
    backend->answers = {Outcome::Error(400, "CloudScriptRefused")};
    NetworkManager::AddGold(40, nullptr);
    Frames(2);
    backend->answers = {Outcome::Error(0)};
    NetworkManager::TakeTimeReward(60, std::chrono::system_clock::now(), nullptr);
    Frames(2);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Message/RewardRefused", "Message/14"}));
    // The stamp a claim keeps is the one the server answers, not the one sent.
    backend->answers = {Outcome::Ok({{"coin", 160}, {"time", "03/05/2024 07:08:11"}})};
    NetworkManager::TakeTimeReward(60, std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{7}, nullptr);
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
        backend->answers = {Outcome::Ok(c.answer)};
        std::string result;
        const std::string f = c.function;
        auto done = [&](const std::string& r) { result = r; };
        if (f == "AddCoin") NetworkManager::AddGold(40, done);
        else if (f == "gameResultProc") NetworkManager::GameResultProc_Classic(1, 1, 1, {}, std::chrono::system_clock::now(), done);
        else if (f == "unlockProjectileItem_v2") NetworkManager::UnlockProjectileItem("PROJ_3", [&](const std::string& r, const std::string&) { result = r; });
        else NetworkManager::TakeTimeReward(60, std::chrono::system_clock::now(), done);
        Frames(2);
        EXPECT_EQ(result, NetworkManager::RESULT_ERROR) << f << " " << c.answer.dump();
        EXPECT_EQ(user->data->ToJsonText(), before) << f << " " << c.answer.dump();
    }

    // Sign-ins: a wrongly typed member anywhere in the combined information.
    auto ro = [](json v) { return json{{"Value", std::move(v)}}; };
    const json payloads[] = {
        {{"UserReadOnlyData", {{"exp_booster_infos", ro(R"([{"utcStartDate":"2024-01-01","utcEndDate":"2030-01-01","incExpRatio":"0.5"}])")}}}},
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
        quorvane::BackendLoginResult login;
        login.PlayFabId = "P2";
        login.InfoResultPayload = payload;
        // The fake answers a plain login; this one carries the payload under test.
        struct PayloadBackend : QueueBackend {
            quorvane::BackendLoginResult answer;
            void LoginWithAndroidDeviceID(const std::string&, const std::string&, const std::string&,
                                          const quorvane::PlayerInfoRequestParams&, LoginCallback callback) override {
                const auto a = answer;
                quorvane::MainThreadDispatcher::Post([callback, a] { callback(&a, nullptr); });
            }
        };
        auto owned = std::make_unique<PayloadBackend>();
        owned->answer = login;
        PayloadBackend* raw = owned.get();
        NetworkManager::SetBackendClient(std::move(owned));
        std::string result;
        NetworkManager::LoginWithGuest([&](const std::string& r) { result = r; });
        Frames(2);
        EXPECT_EQ(result, NetworkManager::RESULT_ERROR) << payload.dump();
        EXPECT_FALSE(raw->IsClientLoggedIn()) << "the session of a sign-in that was not taken is dropped: " << payload.dump();
        EXPECT_EQ(user->data->ToJsonText(), before) << payload.dump();
        EXPECT_NE(user->PlayfabID, "P2") << payload.dump();
    }
}

}  // namespace
