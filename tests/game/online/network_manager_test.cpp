// NetworkManager: the offline path of every operation (answered before the
// call returns, the local profile changed as the operation says), and the
// signed-in path through a scripted backend whose answers arrive from the
// frame loop.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/online/BackendClient.h"
#include "game/online/GPGSManager.h"
#include "game/online/MainThreadDispatcher.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeBackend.h"

using quorvane::BackendError;
using quorvane::NetworkManager;
using quorvane::UserInfo;

namespace {

using testing_support::FakeBackend;

// Runs NetworkManager against a fresh profile and fresh managers for each test. With no backend
// installed the operations take the offline path and answer inside the call. SignIn installs a
// FakeBackend, and a test that wants its answers also adds MainThreadDispatcher to the engine and
// steps Frames, which runs the queued callbacks. The tests then compare three things: the result
// strings the callbacks recorded, the calls the fake received, and the profile reached through
// `user`. A test has to script the fake before it makes the call.
class NetworkManagerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // The base fixture comes up first, then the singletons. TearDown destroys them in exactly
        // the reverse order, so a manager added here needs its counterpart at the mirrored place
        // there.
        EngineFixture::SetUp();
        quorvane::GameSettingManager::CreateInstance();
        quorvane::DataManager::CreateInstance();
        NetworkManager::CreateInstance();
        UserInfo::CreateInstance();
        user = UserInfo::Instance();
        // The dispatcher is cleared through a static call, so its queue is not tied to this
        // fixture. Work left by earlier code must not run in this test's frames.
        quorvane::MainThreadDispatcher::Clear();
    }
    void TearDown() override {
        // The manager owns the fake, so the raw pointer from SignIn must not be used after this.
        // It has to happen while NetworkManager still exists.
        NetworkManager::SetBackendClient(nullptr);
        // Queued callbacks may hold references to locals of the test body, which are gone by now.
        // They are dropped here so that nothing can run them later.
        quorvane::MainThreadDispatcher::Clear();
        UserInfo::DestroyInstance();
        NetworkManager::DestroyInstance();
        quorvane::DataManager::DestroyInstance();
        quorvane::GameSettingManager::DestroyInstance();
        EngineFixture::TearDown();
    }
    // A signed-in backend whose cloud functions return an empty object until
    // told otherwise, and which refuses a new sign-in.
    FakeBackend* SignIn() {
        auto backend = std::make_unique<FakeBackend>();
        // The plain pointer is taken before the move below, which leaves `backend` empty. Tests
        // script and inspect the fake through it while the manager keeps ownership.
        FakeBackend* raw = backend.get();
        raw->otherwise = FakeBackend::Answer::Ok(nlohmann::json::object());
        // An entry under a function's name wins over `otherwise`, so the sign-in is refused
        // although other calls succeed. A test that wants a working sign-in replaces this entry.
        raw->answers["LoginWithAndroidDeviceID"] = FakeBackend::Answer::Refused("no such title");
        NetworkManager::SetBackendClient(std::move(backend));
        return raw;
    }
    // Borrowed from the UserInfo singleton and valid from SetUp until TearDown destroys it.
    UserInfo* user = nullptr;
};

// Answers once, and records whether it came before the call returned.
struct Answer {
    // One entry per answer in the order they came. The size shows how often callbacks ran and
    // back() gives the latest answer.
    std::vector<std::string> results;
    NetworkManager::ResultCallback Callback() {
        // The lambda keeps a pointer to this Answer, so the object must stay in place until the
        // last callback made from it has run.
        return [this](const std::string& r) { results.push_back(r); };
    }
};

TEST_F(NetworkManagerTest, OfflineEveryOperationAnswersLocalProcBeforeReturningAndChangesTheProfile) {
    // Stops the test at once if a session exists, because the expectations below hold for the
    // offline path alone.
    ASSERT_FALSE(NetworkManager::IsClientLoggedIn());
    user->SetCoin(500);
    Answer a;

    NetworkManager::AddGold(100, a.Callback());
    EXPECT_EQ(user->Coin(), 600);
    // A reward at its designed maximum into a nearly full purse fills it, and no more.
    user->SetCoin(std::numeric_limits<int>::max() - 10);
    // The purse has room for 10 more, so a larger reward cannot be stored as a plain int sum and
    // has to be capped. The null callback is allowed, and it keeps this call out of the count of
    // answers checked below.
    NetworkManager::AddGold(quorvane::GameSettingsAsset::kMaxExpOrReward, nullptr);
    EXPECT_EQ(user->Coin(), std::numeric_limits<int>::max());
    // Puts back the 600 that the first AddGold produced, since the unlock prices below are
    // subtracted from it.
    user->SetCoin(600);

    NetworkManager::EquipProjectileItem("PROJ_2", a.Callback());
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_2");

    std::vector<std::string> unlocked;
    NetworkManager::UnlockProjectileItem("PROJ_3", [&](const std::string& r, const std::string& id) {
        a.results.push_back(r);
        unlocked.push_back(id);
    });
    EXPECT_EQ(user->Coin(), 600 - quorvane::GameSettingManager::ItemRandomUnlockPrice());
    NetworkManager::UnlockProjectileItem1000("PROJ_4", [&](const std::string& r, const std::string& id) {
        a.results.push_back(r);
        unlocked.push_back(id);
    });
    // Both unlocks draw on the same purse: the first takes the price from the settings, this one a
    // fixed 1000 on top.
    EXPECT_EQ(user->Coin(), 600 - quorvane::GameSettingManager::ItemRandomUnlockPrice() - 1000);
    EXPECT_EQ(unlocked, (std::vector<std::string>{"PROJ_3", "PROJ_4"}));
    EXPECT_FALSE(user->IsLockedItem("PROJ_3"));
    EXPECT_FALSE(user->IsLockedItem("PROJ_4"));

    NetworkManager::SetTutorialFlag(quorvane::ETutorialFlag::IngameTutorial_2, a.Callback());
    NetworkManager::SetUserEventFlag(quorvane::EUserEventFlag::ReviewReward, a.Callback());
    EXPECT_TRUE(user->IsClearedTutorial(quorvane::ETutorialFlag::IngameTutorial_2));
    EXPECT_TRUE(user->IsClearedUserEvent(quorvane::EUserEventFlag::ReviewReward));

    const int coinsBefore = user->Coin();
    // sys_days gives midnight UTC, so the claim is 5 March 2024, 07:08:09 UTC. Month 3 and day 5
    // differ, so the text expected below would show a swap of the two.
    const auto claim = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours{7} +
                       std::chrono::minutes{8} + std::chrono::seconds{9};
    NetworkManager::TakeTimeReward(60, claim, a.Callback());
    EXPECT_EQ(user->LastRewardedTime(), "03/05/2024 07:08:09");
    EXPECT_EQ(user->Coin(), coinsBefore);  // offline the reward is the caller's to add

    // Taken ahead of both GetTime calls, so a stamp at or after it must have been set by them and
    // cannot be a default value.
    const auto before = std::chrono::system_clock::now();
    NetworkManager::GetTime(a.Callback());
    EXPECT_GE(NetworkManager::Instance()->recvedUtcTime, before);
    // The explicit callback type selects the GetTime overload that hands over the time along with
    // the result.
    NetworkManager::GetTime(NetworkManager::TimeResultCallback([&](const std::string& r, NetworkManager::TimePoint t) {
        a.results.push_back(r);
        EXPECT_GE(t, before);
    }));

    // nine operations, each answered once, all before returning (nothing was queued)
    EXPECT_EQ(a.results, std::vector<std::string>(9, NetworkManager::RESULT_LOCAL_PROC));
    // the sign-ins need a backend
    NetworkManager::LoginWithGuest(a.Callback());
    // This is the tenth entry. It too came inside the call, otherwise back() would still be the
    // local answer of GetTime.
    EXPECT_EQ(a.results.back(), NetworkManager::RESULT_ERROR);
}

TEST_F(NetworkManagerTest, OfflineClassicResultUnlocksEachClearedBossRewardOnce) {
    // Starts from an item list with two known entries, so that what counts as owned is decided by
    // the next two lines.
    user->ClearProjectileItemInfos();
    user->AddProjectileItemInfo("PROJ_1", false);
    user->AddProjectileItemInfo("PROJ_BOSS_2", false);  // owned already
    // A stale entry shows that the result replaces NewItems and does not append to it.
    user->NewItems = {"left over"};
    user->SetCoin(70);
    user->SetCurExp(5);
    Answer a;
    // boss_1_1 twice, an owned reward, a boss without a reward, a boss not in the table
    NetworkManager::GameResultProc_Classic(12, 300, 13, {"boss_1_1", "boss_1_2", "boss_1_1", "boss_2_1", "nobody"},
                                           std::chrono::system_clock::now(), a.Callback());
    EXPECT_EQ(a.results, std::vector<std::string>{NetworkManager::RESULT_LOCAL_PROC});
    // Of five ids one item remains: the first boss_1_1 unlocks PROJ_BOSS_1 and its repeat finds it
    // owned, boss_1_2 leads to the owned PROJ_BOSS_2, and the last two have no reward.
    EXPECT_EQ(user->NewItems, std::vector<std::string>{"PROJ_BOSS_1"});
    EXPECT_FALSE(user->IsLockedItem("PROJ_BOSS_1"));
    // coins and experience were added while the game ran
    EXPECT_EQ(user->Coin(), 70);
    EXPECT_EQ(user->CurExp(), 5);
}

TEST_F(NetworkManagerTest, OfflineChallengeResultRaisesProgressAndLooksAtTheClearedSet) {
    quorvane::DataManager* data = quorvane::DataManager::Instance();
    // front() on an empty key list is undefined, so the test stops here if no challenge data was
    // loaded.
    ASSERT_FALSE(data->challengeDatas().Keys().empty());
    const std::string id = data->challengeDatas().Keys().front();
    Answer a;
    NetworkManager::GameResultProc_Challenge(id, 3, 5, std::chrono::system_clock::now(), a.Callback());
    EXPECT_EQ(user->GetClearedStageLevel(id), 5);
    // Reports level 3 after level 5 for the same challenge. The stored value is the higher of the
    // two, so it stays 5.
    NetworkManager::GameResultProc_Challenge(id, 3, 3, std::chrono::system_clock::now(), a.Callback());
    EXPECT_EQ(user->GetClearedStageLevel(id), 5);  // never lowered
    // an unknown challenge unlocks nothing but still counts its progress
    NetworkManager::GameResultProc_Challenge("no_such_challenge", 0, 10, std::chrono::system_clock::now(),
                                             a.Callback());
    EXPECT_EQ(user->GetClearedStageLevel("no_such_challenge"), 10);
    EXPECT_TRUE(user->NewItems.empty());
    EXPECT_EQ(a.results, std::vector<std::string>(3, NetworkManager::RESULT_LOCAL_PROC));
}

TEST_F(NetworkManagerTest, SignedInAnswersArriveFromTheFrameLoopAndTakeTheServersValues) {
    FakeBackend* backend = SignIn();
    // As an engine system the dispatcher runs its queue during Frames. Without this line the
    // answers would stay queued and the callbacks would not run.
    engine->AddSystem<quorvane::MainThreadDispatcher>();
    user->SetCoin(10);
    Answer a;
    backend->otherwise = FakeBackend::Answer::Ok({{"coin", 250}});
    NetworkManager::AddGold(40, a.Callback());
    EXPECT_TRUE(a.results.empty());  // not before the call returns
    // Nothing is added ahead of the answer. The scripted 250 differs from 10 + 40 = 50, so the
    // later check can tell the server's balance from a local sum.
    EXPECT_EQ(user->Coin(), 10);
    Frames(1);
    EXPECT_EQ(a.results, std::vector<std::string>{NetworkManager::RESULT_SUCCESS});
    EXPECT_EQ(user->Coin(), 250);
    // Guards the calls[0] accesses below, and shows that one operation made one call.
    ASSERT_EQ(backend->calls.size(), 1u);
    EXPECT_EQ(backend->calls[0].function, "AddCoin");
    EXPECT_EQ(backend->calls[0].args, (nlohmann::json{{"coin", 40}}));

    backend->otherwise =
        FakeBackend::Answer::Ok({{"coin", 90}, {"level", 3}, {"curExp", 17}, {"newItems", {"PROJ_BOSS_5"}}});
    NetworkManager::GameResultProc_Classic(4, 120, 8, {"boss_1_5"}, std::chrono::system_clock::now(), a.Callback());
    Frames(1);
    EXPECT_EQ(a.results.back(), NetworkManager::RESULT_SUCCESS);
    EXPECT_EQ(backend->calls.back().function, "gameResultProc");
    // The braces build a JSON array with one string, not a bare string, so the ids are expected as
    // a list even for a single boss.
    EXPECT_EQ(backend->calls.back().args["bossIds"], (nlohmann::json{"boss_1_5"}));
    EXPECT_EQ(user->CurLevel(), 3);
    EXPECT_EQ(user->CurExp(), 17);
    EXPECT_EQ(user->Coin(), 90);
    EXPECT_EQ(user->NewItems, std::vector<std::string>{"PROJ_BOSS_5"});

    // a function that returned nothing is an error and changes nothing
    backend->otherwise = FakeBackend::Answer::Ok();
    NetworkManager::AddGold(5, a.Callback());
    Frames(1);
    EXPECT_EQ(a.results.back(), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->Coin(), 90);

    // a failed equip write leaves the projectile every player owns
    backend->otherwise = FakeBackend::Answer::Refused();
    NetworkManager::EquipProjectileItem("PROJ_7", a.Callback());
    Frames(1);
    EXPECT_EQ(a.results.back(), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_1");
    // a failed flag write keeps the flag locally
    NetworkManager::SetTutorialFlag(quorvane::ETutorialFlag::IngameTutorial_3, a.Callback());
    Frames(1);
    EXPECT_EQ(a.results.back(), NetworkManager::RESULT_ERROR);
    EXPECT_TRUE(user->IsClearedTutorial(quorvane::ETutorialFlag::IngameTutorial_3));
    // What is sent is the profile's whole flag value as decimal text, not just the flag that was
    // set.
    EXPECT_EQ(backend->Last("UpdateUserData").args.at("tutorial_flag"),
              std::to_string(static_cast<int>(user->TutorialFlag())));
}

TEST_F(NetworkManagerTest, AGameTheServerOpenedIsNamedByItsOneReport) {
    FakeBackend* backend = SignIn();
    engine->AddSystem<quorvane::MainThreadDispatcher>();
    std::vector<std::tuple<std::string, std::string, int>> started;
    // Captures `started` by reference and is shared by the starts in this test, so entries pile up
    // until the vector is cleared.
    auto onStart = [&](const std::string& r, const std::string& id, int seed) { started.emplace_back(r, id, seed); };

    // A challenge game: its opening, then the coins of the set it left unfinished name it.
    backend->otherwise = FakeBackend::Answer::Ok({{"gameId", "g1"}, {"seed", 42}});
    NetworkManager::StartGame(quorvane::EGameMode::Challenge, "challenge_1", 2, onStart);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(backend->calls.back().function, "startGame");
    // The mode travels as the enum's number, 1 for Challenge. A classic start, checked further
    // down, sends mode 0 and leaves out challengeId and set.
    EXPECT_EQ(backend->calls.back().args, (nlohmann::json{{"mode", 1}, {"challengeId", "challenge_1"}, {"set", 2}}));
    Frames(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::make_tuple(std::string(NetworkManager::RESULT_SUCCESS), std::string("g1"), 42));
    EXPECT_EQ(NetworkManager::CurGameId(), "g1");
    backend->otherwise = FakeBackend::Answer::Ok({{"coin", 7}});
    NetworkManager::AddGold(3, nullptr);
    EXPECT_EQ(backend->calls.back().args, (nlohmann::json{{"coin", 3}, {"gameId", "g1"}}));
    // No frame has run since AddGold, so the id is given up when the report is sent and not when
    // its answer arrives. That is why the next AddGold carries no gameId.
    EXPECT_EQ(NetworkManager::CurGameId(), "");
    // The video after it is no game's report.
    NetworkManager::AddGold(40, nullptr);
    EXPECT_EQ(backend->calls.back().args, (nlohmann::json{{"coin", 40}}));

    // Two starts in a row: the answer to the older one is not the game in progress.
    backend->otherwise = FakeBackend::Answer::Ok({{"gameId", "old"}, {"seed", 1}});
    NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, onStart);
    backend->otherwise = FakeBackend::Answer::Ok({{"gameId", "new"}, {"seed", 2}});
    NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, onStart);
    EXPECT_EQ(backend->calls.back().args, (nlohmann::json{{"mode", 0}}));
    Frames(1);
    EXPECT_EQ(NetworkManager::CurGameId(), "new");
    backend->otherwise =
        FakeBackend::Answer::Ok({{"coin", 1}, {"level", 1}, {"curExp", 1}, {"newItems", nlohmann::json::array()}});
    NetworkManager::GameResultProc_Classic(2, 30, 5, {}, std::chrono::system_clock::now(), nullptr);
    // The classic result names its game the same way as the coin report above, with the id of the
    // latest start.
    EXPECT_EQ(backend->calls.back().args["gameId"], "new");
    EXPECT_EQ(backend->calls.back().args["score"], 30);
    EXPECT_EQ(backend->calls.back().args["stage"], 5);

    // An answer without a usable id is a failed opening: the game has no id.
    for (const nlohmann::json& bad :
         {nlohmann::json{{"gameId", 5}, {"seed", 1}}, nlohmann::json{{"gameId", "g"}, {"seed", "1"}},
          nlohmann::json{{"gameId", ""}, {"seed", 1}}}) {
        // The cases are a numeric id, a good id with a seed sent as text, and an empty id. The
        // middle one shows that a usable id is not enough: the seed must have the right type too.
        backend->otherwise = FakeBackend::Answer::Ok(bad);
        // Emptied for each case, so that a size of 1 counts this start's answer alone.
        started.clear();
        NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, onStart);
        Frames(1);
        ASSERT_EQ(started.size(), 1u) << bad.dump();
        EXPECT_EQ(std::get<0>(started[0]), NetworkManager::RESULT_ERROR) << bad.dump();
        EXPECT_EQ(std::get<1>(started[0]), "") << bad.dump();
        EXPECT_EQ(NetworkManager::CurGameId(), "") << bad.dump();
    }
    // Offline a game opens at once, with the device's seed and no id.
    backend->loggedIn = false;
    started.clear();
    NetworkManager::StartGame(quorvane::EGameMode::Classic, "", 0, onStart);
    // No Frames call precedes this check, so the answer came before StartGame returned.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(std::get<0>(started[0]), NetworkManager::RESULT_LOCAL_PROC);
    EXPECT_EQ(std::get<1>(started[0]), "");
    // The device picks the seed, so no exact value can be expected, only that it is not negative.
    EXPECT_GE(std::get<2>(started[0]), 0);
}

TEST_F(NetworkManagerTest, SignedInUnlockAnswersMapToTheResultStrings) {
    FakeBackend* backend = SignIn();
    engine->AddSystem<quorvane::MainThreadDispatcher>();
    // One scripted answer with the result string and item id that the caller should receive for
    // it.
    struct Case {
        nlohmann::json answer;
        const char* result;
        const char* itemId;
    };
    // Words are matched exactly as spelled: if NOT_ENOUGHT_COIN differed from what NetworkManager
    // compares, it would end as RESULT_ERROR like the unlisted word. The last case is an array,
    // which has no "result" member to read.
    const Case cases[] = {
        {{{"result", "SUCCESS"}, {"itemId", "PROJ_9"}, {"coin", 11}}, NetworkManager::RESULT_SUCCESS, "PROJ_9"},
        {{{"result", "NOT_ENOUGHT_COIN"}}, NetworkManager::RESULT_NOT_ENOUGH_COIN, ""},
        {{{"result", "ALREADY_OWNED"}}, NetworkManager::RESULT_OVERCAPACITY, ""},
        {{{"result", "FAILURE"}}, NetworkManager::RESULT_ERROR, ""},
        {{{"result", "SOMETHING_ELSE"}}, NetworkManager::RESULT_ERROR, ""},
        {nlohmann::json::array(), NetworkManager::RESULT_ERROR, ""},
    };
    for (const Case& c : cases) {
        backend->otherwise = FakeBackend::Answer::Ok(c.answer);
        // "none" is not an expected value in any case, so a callback that did not run shows up and
        // cannot pass for an empty item id.
        std::string result = "none", item = "none";
        NetworkManager::UnlockProjectileItem("PROJ_9", [&](const std::string& r, const std::string& id) {
            result = r;
            item = id;
        });
        // The callback writes to this iteration's locals by reference, so its answer has to be
        // delivered before the iteration ends.
        Frames(1);
        EXPECT_EQ(result, c.result) << c.answer.dump();
        EXPECT_EQ(item, c.itemId) << c.answer.dump();
    }
    EXPECT_EQ(backend->calls.front().function, "unlockProjectileItem_v2");
    // Only the first case carried a coin value. That it is still 11 after the five failed answers
    // shows they left the balance alone.
    EXPECT_EQ(user->Coin(), 11);
    EXPECT_FALSE(user->IsLockedItem("PROJ_9"));
}

TEST_F(NetworkManagerTest, AGuestSignInLoadsTheProfileFromTheCombinedInformation) {
    FakeBackend* backend = SignIn();
    engine->AddSystem<quorvane::MainThreadDispatcher>();
    // Wraps text the way user data entries arrive, under "Value". Numbers and lists are text
    // inside it as well, so they have to be parsed a second time.
    auto ro = [](const std::string& v) { return nlohmann::json{{"Value", v}}; };
    const nlohmann::json info{
        {"PlayerProfile", {{"DisplayName", "Guest-ABCDEF"}}},
        {"TitleData", {{"min_app_version", "1.2"}}},
        {"UserVirtualCurrency", {{"CO", 321}}},
        {"UserInventory",
         {{{"ItemId", "PROJ_7"}}, {{"ItemId", "PROJ"}}, {{"ItemId", "PROJX_7"}}, {{"ItemId", "XPROJ_7"}}}},
        {"UserReadOnlyData",
         {{"user_level", ro("abc")},
          {"exp_booster_infos", ro("null")},
          {"user_ch_infos", ro(R"([{"id":"ch_1","clearedLv":5},{"id":"ch_1","clearedLv":3}])")}}},
        {"UserData", {{"tutorial_flag", ro("5")}}}};
    // Replaces the refusal set by SignIn. The same function name is used again below to script the
    // failed sign-in.
    backend->answers["LoginWithAndroidDeviceID"] = FakeBackend::Answer::SignedIn("ABCDEF123456", info);
    Answer a;
    NetworkManager::LoginWithGuest(a.Callback());
    EXPECT_TRUE(a.results.empty());
    // Two frames leave room for two answers in a row: the sign-in's, and that of the display name
    // update which follows it.
    Frames(2);
    EXPECT_EQ(a.results, std::vector<std::string>{NetworkManager::RESULT_SUCCESS});
    // the sign-in asks for every part of the combined information and the lowest app version
    const quorvane::PlayerInfoRequestParams asked = backend->Last("LoginWithAndroidDeviceID").info;
    EXPECT_TRUE(asked.GetPlayerProfile && asked.GetUserData && asked.GetUserInventory && asked.GetUserReadOnlyData &&
                asked.GetUserVirtualCurrency && asked.GetTitleData);
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ(asked.TitleDataKeys, (std::vector<std::string>{"min_app_version", "review_url"}));
    EXPECT_EQ(NetworkManager::Instance()->minServerAppVersion, "1.2");
    EXPECT_EQ(user->PlayfabID, "ABCDEF123456");
    EXPECT_EQ(user->Coin(), 321);
    EXPECT_EQ(user->CurLevel(), 0);  // present but not a number
    EXPECT_EQ(user->CurExp(), 1);    // absent
    // PROJ_1 is not in the scripted inventory, so the profile grants it without the server listing
    // it.
    EXPECT_FALSE(user->IsLockedItem("PROJ_1"));
    EXPECT_FALSE(user->IsLockedItem("PROJ_7"));
    // The kind of item is matched as a whole word: PROJ and PROJ_7 count as projectiles, while
    // PROJX_7 and XPROJ_7 do not and stay locked.
    EXPECT_FALSE(user->IsLockedItem("PROJ"));
    EXPECT_TRUE(user->IsLockedItem("PROJX_7"));
    EXPECT_TRUE(user->IsLockedItem("XPROJ_7"));
    // The booster entry holds the text "null", which is read as an empty list and does not fail
    // the sign-in.
    EXPECT_TRUE(user->expBoosterInfos().empty());
    EXPECT_EQ(user->GetClearedStageLevel("ch_1"), 3);  // the later entry wins
    // The scripted user data names no equipped projectile, so the profile ends up with PROJ_1.
    EXPECT_EQ(user->CurEquipedProjectileID(), "PROJ_1");
    EXPECT_EQ(static_cast<int>(user->TutorialFlag()), 5);
    EXPECT_FALSE(user->IsLinkedSocial);
    // a guest named "Guest-..." gets the name again; the backend's answer becomes the display id
    ASSERT_EQ(backend->CallsOf("UpdateUserTitleDisplayName").size(), 1u);
    EXPECT_EQ(backend->Last("UpdateUserTitleDisplayName").args["displayName"], "Guest-ABCDEF");
    EXPECT_EQ(user->DisplayID, "Guest-ABCDEF");

    // a failed sign-in leaves the profile as it was
    backend->answers["LoginWithAndroidDeviceID"] = FakeBackend::Answer::Refused("no such title");
    NetworkManager::LoginWithGuest(a.Callback());
    Frames(1);
    EXPECT_EQ(a.results.back(), NetworkManager::RESULT_ERROR);
    EXPECT_EQ(user->Coin(), 321);
}

// A game-services provider that is signed in and records the reports.
class SignedInGameServices : public quorvane::IGameServicesProvider {
public:
    // Points to a vector owned by the test, which must outlive this provider.
    std::vector<std::pair<int64_t, std::string>>* reports;
    explicit SignedInGameServices(std::vector<std::pair<int64_t, std::string>>* r) : reports(r) {}
    void Activate() override {}
    bool IsAuthenticated() const override { return true; }
    void Authenticate(AuthenticateCallback callback) override { callback(true); }
    std::string GetServerAuthCode() const override { return "code"; }
    std::string GetUserDisplayName() const override { return "name"; }
    void ReportScore(int64_t score, const std::string& board, ReportCallback callback) override {
        // Recorded before the callback runs, so the list is complete by the time the caller hears
        // of it.
        reports->push_back({score, board});
        callback(true);
    }
    void ShowLeaderboardUI() override {}
};

TEST_F(NetworkManagerTest, LeaderboardsGetTheClassicResultOnlyWhenGameServicesAreSignedIn) {
    // The fixture does not create this singleton, so the test creates and destroys it itself.
    quorvane::GPGSManager::CreateInstance();
    quorvane::GPGSManager* gpgs = quorvane::GPGSManager::Instance();
    // none configured: the sign-in says no, reports are dropped without a callback
    std::optional<bool> signedIn;
    gpgs->GPGSLogin([&](bool ok) { signedIn = ok; });
    EXPECT_EQ(signedIn, false);
    bool reported = false;
    gpgs->ReportHighScore(10, [&](bool) { reported = true; });
    EXPECT_FALSE(reported);
    // Stage 2 is missing from the reports checked below, so a result sent without a provider is
    // dropped and not held back for a later one.
    NetworkManager::GameResultProc_Classic(0, 0, 2, {}, std::chrono::system_clock::now(), nullptr);

    std::vector<std::pair<int64_t, std::string>> reports;
    quorvane::GPGSManager::SetProvider(std::make_unique<SignedInGameServices>(&reports));
    NetworkManager::GameResultProc_Classic(0, 0, 7, {}, std::chrono::system_clock::now(), nullptr);
    // The score is reported before the stage, and a score of 0 is reported too. The order of the
    // pairs matters to the comparison.
    EXPECT_EQ(reports,
              (std::vector<std::pair<int64_t, std::string>>{{0, quorvane::GPGSManager::kHighScoreLeaderboardId},
                                                            {7, quorvane::GPGSManager::kTopStageLeaderboardId}}));
    // The provider holds a pointer to the local `reports`, so it is removed before that vector
    // goes out of scope.
    quorvane::GPGSManager::SetProvider(nullptr);
    quorvane::GPGSManager::DestroyInstance();
}

}  // namespace
