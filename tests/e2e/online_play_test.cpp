// Online play end to end: `quorvane sim --server` against a real
// quorvane-server on a free loopback port with its own temporary database.
// Each scenario signs in as the game does at start (game services, then the
// backend with that account), plays or spends through the game, and checks
// the profile against what the server itself holds, read back through the
// server's API with the same game-services account.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Db.h"
#include "tests/e2e/classic_session.h"
#include "tests/server/support/ServerHarness.h"
#include "tests/support/EngineFixture.h"

namespace {

using classic_e2e::SimSession;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kStartingCoins = 500;

// A quorvane-server of the test's own: a temporary database and title config.
class Server {
public:
    explicit Server(const json& titleConfig = json::object()) {
        // The sim steps frames faster than real time, so its games' clocks run
        // ahead of the server's: the server is told how far they may.
        json config = {{"StartingCoins", kStartingCoins}, {"SecretHashIterations", 1000}, {"MaxGameClockRate", 1000}};
        config.update(titleConfig);
        std::ofstream((dir.path() / "title.json").string()) << config.dump();
        Start();
    }
    // Starts the server (again) on its database; a new start takes a new port.
    void Start() {
        std::string error;
        process = qvtest::ServerProcess::Start({"--db", DbUrl(), "--title-config", (dir.path() / "title.json").string(),
                                                "--rate-ip", "0", "--rate-player", "0"},
                                               (dir.path() / "server.log").string(), &error);
        EXPECT_TRUE(process) << error;
    }
    std::string DbUrl() const { return "sqlite:" + (dir.path() / "server.sqlite3").string(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(process ? process->Port() : 0); }
    int Port() const { return process ? process->Port() : 0; }
    void Stop() {
        if (process) process->Terminate();
    }
    std::string Log() const {
        std::ifstream in(dir.path() / "server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The player's data as the server holds it, read with the game-services account ("NAME:SECRET").
    json Payload(const std::string& account) {
        qvtest::ApiClient api(Port());
        const size_t colon = account.find(':');
        const qvtest::Reply gs = api.Post("/GameServices/Login",
                                          {{"Name", account.substr(0, colon)}, {"Secret", account.substr(colon + 1)}});
        EXPECT_EQ(gs.status, 200) << gs.body.dump();
        const qvtest::Reply login =
            api.Post("/Client/LoginWithGoogleAccount", {{"TitleId", "QUORVANE"},
                                                        {"ServerAuthCode", gs.data().value("ServerAuthCode", "")},
                                                        {"CreateAccount", false},
                                                        {"InfoRequestParameters", qvtest::InfoRequest()}});
        EXPECT_EQ(login.status, 200) << login.body.dump();
        return login.data();
    }
    // The best value of the account's player on a board, as the server ranks it.
    json Leaderboard(const std::string& account, const std::string& board) {
        qvtest::ApiClient api(Port());
        const size_t colon = account.find(':');
        const qvtest::Reply gs = api.Post("/GameServices/Login",
                                          {{"Name", account.substr(0, colon)}, {"Secret", account.substr(colon + 1)}});
        return api.Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}}, gs.data().value("SessionTicket", ""))
            .data();
    }

private:
    testing_support::TempDir dir;
    std::unique_ptr<qvtest::ServerProcess> process;
};

// Steps the game a frame at a time (the requests run on their own threads
// meanwhile) until `done` holds; gives up after `seconds` of real time.
json WaitFor(SimSession& sim, const std::function<bool(const json&)>& done, const std::string& what,
             double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    json s;
    while (std::chrono::steady_clock::now() < deadline) {
        sim.Step(1);
        s = sim.State();
        if (!s.is_object()) break;  // the sim ended
        if (done(s)) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "timed out waiting for " << what << "; last state: "
                  << (s.is_object() ? json{{"curStep", s["curStep"]},
                                           {"online", s["online"]},
                                           {"overlay", s["overlay"]},
                                           {"openPanels", s["openPanels"]}}
                                          .dump()
                                    : s.dump())
                  << "\n"
                  << sim.StdErr();
    return s;
}

bool Idle(const json& s) { return s["online"]["pending"] == 0; }

// The login sequence has ended (its lock is down) and no request is in flight.
json WaitForSignIn(SimSession& sim) {
    return WaitFor(
        sim,
        [](const json& s) {
            const std::string step = s["curStep"].is_string() ? s["curStep"].get<std::string>() : "";
            const bool ended = step.size() >= 2 && (step.substr(step.size() - 2) == "_S" || step.back() == 'L');
            return ended && !s["overlay"]["screenLock"].value("open", true) && Idle(s);
        },
        "the end of the login sequence");
}

// The answer of the `network` request `id`, once it has come.
json WaitForResult(SimSession& sim, int id) {
    json found;
    WaitFor(
        sim,
        [&](const json& s) {
            for (const json& r : s["online"]["results"])
                if (r["id"] == id) found = r;
            return found.is_object() && Idle(s);
        },
        "the answer of network request " + std::to_string(id));
    return found;
}

json Call(SimSession& sim, json request) {
    request["cmd"] = "network";
    const json started = sim.Send(request);
    EXPECT_EQ(started.value("ok", false), true) << started.dump();
    return WaitForResult(sim, started.value("id", -1));
}

std::vector<std::string> Args(const Server& server, const fs::path& dataDir) {
    return {"--server", server.Url(), "--data-dir", dataDir.string(), "--lang", "en"};
}

// The game-services account as prefs.json keeps it (the state snapshot hides its secret).
std::string Account(const fs::path& dataDir) {
    std::ifstream in(dataDir / "prefs.json");
    const json prefs = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    return prefs.is_object() ? prefs.value("GameServicesAccount", "") : "";
}

int ServerCoins(const json& payload) { return payload["InfoResultPayload"]["UserVirtualCurrency"].value("CO", -1); }

std::string ReadOnly(const json& payload, const char* key) {
    const json& data = payload["InfoResultPayload"]["UserReadOnlyData"];
    return data.contains(key) ? data[key].value("Value", "") : "";
}

// Plays one classic game with the built-in player, which loses on purpose past `maxStage`,
// up to the result screen; answers the state there (the game's own values still in "game").
json PlayClassicGame(SimSession& sim, int maxStage) {
    EXPECT_EQ(sim.Send({{"cmd", "autoplay"}, {"on", true}, {"maxStage", maxStage}}).value("ok", false), true);
    json s = WaitFor(
        sim, [](const json& st) { return classic_e2e::PanelOpen(st, "IngameResultUI") && Idle(st); },
        "the result screen", 180);
    sim.Send({{"cmd", "autoplay"}, {"on", false}});
    return s;
}

// --- signing in ------------------------------------------------------------------------

TEST(OnlinePlay, TheFirstStartSignsInThroughGameServicesAndTheAccountCarriesToANewDataDirectory) {
    Server server;
    testing_support::TempDir dataDir, otherDir;
    std::string account, playFabId;
    {
        SimSession sim(Args(server, dataDir.path()));
        const json s = WaitForSignIn(sim);
        EXPECT_EQ(s["curStep"], "13G_S");
        EXPECT_EQ(s["prefs"].value("LoginType", ""), "Social");
        const json& online = s["online"];
        EXPECT_EQ(online["signedIn"], true);
        EXPECT_EQ(online["isLinkedSocial"], true);
        playFabId = online.value("playFabId", "");
        EXPECT_EQ(playFabId.size(), 16u);
        // the game-services name is the display name on the backend
        EXPECT_EQ(online.value("displayName", "").rfind("Player-", 0), 0u) << online.dump();
        EXPECT_EQ(s["profile"]["Coin"], kStartingCoins);
        EXPECT_EQ(s["profile"]["Level"], 1);
        // the account is a random name and a long random secret, kept in the preferences
        account = Account(dataDir.path());
        const size_t colon = account.find(':');
        ASSERT_NE(colon, std::string::npos) << account;
        EXPECT_EQ(account.size() - colon - 1, 64u);
        // the snapshot names the account but not its secret
        EXPECT_EQ(s["prefs"]["GameServicesAccount"], account.substr(0, colon) + ":(secret)");
        // the server's log never carries the secret or a ticket
        EXPECT_EQ(server.Log().find(account.substr(colon + 1)), std::string::npos);
    }
    // A restart signs in to the same player again.
    {
        SimSession sim(Args(server, dataDir.path()));
        const json s = WaitForSignIn(sim);
        EXPECT_EQ(s["curStep"], "13G_S");
        EXPECT_EQ(s["online"]["playFabId"], playFabId);
        EXPECT_EQ(Account(dataDir.path()), account);
    }
    // A new data directory with the account brought along in config.json is the same player too.
    std::ofstream(otherDir.path() / "config.json") << json{{"gameServicesAccount", account}}.dump();
    {
        SimSession sim(Args(server, otherDir.path()));
        const json s = WaitForSignIn(sim);
        EXPECT_EQ(s["curStep"], "13G_S");
        EXPECT_EQ(s["online"]["playFabId"], playFabId);
        EXPECT_EQ(Account(otherDir.path()), account);  // kept in the new directory's preferences from now on
    }
}

TEST(OnlinePlay, ADamagedStoredAccountIsKeptAndTheGameSignsInAsAGuest) {
    Server server;
    testing_support::TempDir dataDir;
    std::ofstream(dataDir.path() / "prefs.json") << json{{"GameServicesAccount", "not an account"}}.dump();
    SimSession sim(Args(server, dataDir.path()));
    const json s = WaitForSignIn(sim);
    EXPECT_EQ(s["curStep"], "13Gg_S");
    EXPECT_EQ(s["prefs"].value("LoginType", ""), "Guest");
    EXPECT_EQ(Account(dataDir.path()), "not an account");  // never replaced by a new account
    EXPECT_EQ(s["online"]["signedIn"], true);
    EXPECT_EQ(s["online"]["isLinkedSocial"], false);
    const std::string id = s["online"].value("playFabId", "");
    EXPECT_EQ(s["online"]["displayName"], "Guest-" + id.substr(0, 6));
    EXPECT_EQ(s["profile"]["Coin"], kStartingCoins);
}

TEST(OnlinePlay, AnAccountTheServerRefusesIsToldAndNotStoredAndTheGameSignsInAsAGuest) {
    Server server;
    testing_support::TempDir firstDir, dataDir;
    std::string account;
    {
        SimSession sim(Args(server, firstDir.path()));
        WaitForSignIn(sim);
        account = Account(firstDir.path());
    }
    const size_t colon = account.find(':');
    ASSERT_NE(colon, std::string::npos) << account;
    const std::string name = account.substr(0, colon);
    const std::string wrongSecret = std::string(64, 'f');
    ASSERT_NE(account.substr(colon + 1), wrongSecret);
    const std::string refused = name + ":" + wrongSecret;
    std::ofstream(dataDir.path() / "config.json") << json{{"gameServicesAccount", refused}}.dump();
    for (int run = 0; run < 2; ++run) {  // a later run is told again: nothing was stored in its place
        SimSession sim(Args(server, dataDir.path()));
        json s = WaitForSignIn(sim);
        EXPECT_EQ(s["curStep"], "13Gg_S") << "run " << run;
        EXPECT_EQ(s["online"]["isLinkedSocial"], false);
        EXPECT_EQ(Account(dataDir.path()), "") << "the refused account was stored, run " << run;
        sim.Step(5);
        s = sim.State();
        const json& box = s["overlay"]["messageBox"];
        EXPECT_EQ(box["open"], true) << "run " << run;
        EXPECT_EQ(box["message"],
                  "The game server refused your account (a wrong or old secret).\n\rThis run plays as this "
                  "computer's guest; your account is kept.");
        // the run's stderr names the account and the file, never the secret
        const std::string err = sim.StdErr();
        EXPECT_NE(err.find("refused the game-services account \"" + name + "\""), std::string::npos) << err;
        EXPECT_NE(err.find("config.json"), std::string::npos) << err;
        EXPECT_EQ(err.find(wrongSecret), std::string::npos) << err;
    }
    // The right account in its place signs in as that player, and is kept from then on.
    std::ofstream(dataDir.path() / "config.json") << json{{"gameServicesAccount", account}}.dump();
    SimSession sim(Args(server, dataDir.path()));
    EXPECT_EQ(WaitForSignIn(sim)["curStep"], "13G_S");
    EXPECT_EQ(Account(dataDir.path()), account);
}

TEST(OnlinePlay, TheServerFromConfigJsonIsUsedWithoutTheCommandLineOption) {
    Server server;
    testing_support::TempDir dataDir;
    std::ofstream(dataDir.path() / "config.json") << json{{"server", server.Url()}}.dump();
    SimSession sim({"--data-dir", dataDir.path().string()});
    const json s = WaitForSignIn(sim);
    EXPECT_EQ(s["curStep"], "13G_S");
    EXPECT_EQ(s["online"]["signedIn"], true);
}

TEST(OnlinePlay, AServerThatIsNotThereGivesLocalPlayWithTheLocalProfile) {
    testing_support::TempDir dataDir;
    // A profile saved by an earlier offline run.
    {
        SimSession sim({"--data-dir", dataDir.path().string()});
        sim.Step(1);
        EXPECT_EQ(sim.Send({{"cmd", "set_profile"}, {"profile", {{"Coin", 777}, {"Level", 4}}}}).value("ok", false),
                  true);
    }
    Server server;
    const std::string url = server.Url();
    server.Stop();  // nothing answers on that port any more
    SimSession sim({"--server", url, "--data-dir", dataDir.path().string()});
    const json s = WaitForSignIn(sim);
    EXPECT_EQ(s["curStep"], "13GgL");
    EXPECT_EQ(s["online"]["signedIn"], false);
    EXPECT_EQ(s["profile"]["Coin"], 777);
    EXPECT_EQ(s["profile"]["Level"], 4);
    EXPECT_EQ(s["prefs"].value("LoginType", ""), "");
    // Offline, the operations work on the local profile.
    EXPECT_EQ(Call(sim, {{"call", "AddGold"}, {"takeGold", 5}})["result"], "RESULT_LOCAL_PROC");
    EXPECT_EQ(sim.State()["profile"]["Coin"], 782);
}

TEST(OnlinePlay, AServerThatAcceptsOnlyNewerAppsShowsTheUpdateBoxThatCannotBeDismissed) {
    Server server(json{{"min_app_version", "99.0"}});
    testing_support::TempDir dataDir;
    SimSession sim(Args(server, dataDir.path()));
    json s = WaitForSignIn(sim);
    EXPECT_EQ(s["curStep"], "13G_S");
    const json& box = s["overlay"]["messageBox"];
    EXPECT_EQ(box["open"], true);
    EXPECT_EQ(box["title"], "Notice");
    EXPECT_EQ(box["message"], "A new version is available.\n\rPlease update to keep playing.");
    EXPECT_EQ(box["yes"], "Update");
    EXPECT_TRUE(box["no"].is_null() || box["no"] == "") << box.dump();
    EXPECT_EQ(box["close"], false);
    // neither the back key nor a tap beside it closes it
    sim.Send({{"cmd", "key"}, {"key", "back"}});
    sim.Send({{"cmd", "tap"}, {"x", 40}, {"y", 40}});
    sim.Step(30);
    const json after = sim.State()["overlay"]["messageBox"];
    EXPECT_EQ(after["open"], true);
    EXPECT_EQ(after["message"], box["message"]) << "the back key put another question in the update box's place";
}

// --- the server confirms every result ------------------------------------------------------

TEST(OnlinePlay, APlayedGamesCoinsAndExperienceComeBackFromTheServerAndTheRankingShowsTheScore) {
    Server server;
    testing_support::TempDir dataDir;
    SimSession sim(Args(server, dataDir.path()));
    const json signedIn = WaitForSignIn(sim);
    ASSERT_EQ(signedIn["curStep"], "13G_S");
    const std::string account = Account(dataDir.path());

    // Past the first boss (stage 6), so that the game grants experience and may unlock its item.
    const json result = PlayClassicGame(sim, 7);
    const json& game = result["game"];
    const int score = game.value("CurScore", -1);
    const int takeGold = game.value("CurTakeGold", -1);
    ASSERT_GE(game.value("StageLevel", 0), 7) << game.dump();
    ASSERT_GT(takeGold, 0) << "the bonus stage pays coins";

    // The profile holds the server's confirmed values, and they are the server's own.
    const json payload = server.Payload(account);
    const json& profile = result["profile"];
    EXPECT_EQ(profile["Coin"], ServerCoins(payload));
    EXPECT_EQ(profile["Coin"], kStartingCoins + takeGold);
    EXPECT_EQ(std::to_string(profile.value("Level", 0)), ReadOnly(payload, "user_level"));
    EXPECT_EQ(std::to_string(profile.value("CurExp", 0)), ReadOnly(payload, "user_exp"));
    EXPECT_TRUE(profile.value("Level", 0) > 1 || profile.value("CurExp", 0) > 1) << "a cleared boss gives experience";
    for (const json& item : payload["InfoResultPayload"]["UserInventory"])
        EXPECT_TRUE(profile["projectileItemInfos"].contains(item.value("ItemId", ""))) << item.dump();

    // The boards hold the game's score and stage.
    const json board = server.Leaderboard(account, "high_score");
    ASSERT_FALSE(board["PlayerEntry"].is_null()) << board.dump();
    EXPECT_EQ(board["PlayerEntry"]["StatValue"], score);
    EXPECT_EQ(server.Leaderboard(account, "top_stage")["PlayerEntry"]["StatValue"], game["StageLevel"]);

    // Home, and the ranking button opens the game's own leaderboard panel with the score.
    WaitFor(
        sim, [&](const json&) { return sim.Click("homeBtn").value("ok", false); }, "the home button");
    WaitFor(
        sim, [](const json& s) { return s["uiMode"] == 0 && !s["overlay"]["screenLock"].value("open", true); },
        "the home screen");
    WaitFor(
        sim, [&](const json&) { return sim.Click("rankingBtn").value("ok", false); }, "the ranking button");
    const json open = WaitFor(
        sim, [](const json& s) { return classic_e2e::PanelOpen(s, "LeaderboardUI") && Idle(s); },
        "the leaderboard panel");
    const std::string name = signedIn["online"].value("displayName", "");
    const std::string list = sim.Send({{"cmd", "find"}, {"name", "highScoreListTxt"}}).value("text", "");
    EXPECT_NE(list.find("1. " + name + "  " + std::to_string(score)), std::string::npos) << list;
    EXPECT_EQ(sim.Send({{"cmd", "find"}, {"name", "highScoreOwnTxt"}}).value("text", ""),
              "My rank: 1   Best: " + std::to_string(score));
    EXPECT_NE(sim.Send({{"cmd", "find"}, {"name", "topStageListTxt"}})
                  .value("text", "")
                  .find(name + "  " + std::to_string(game["StageLevel"].get<int>())),
              std::string::npos);
    ASSERT_EQ(sim.Click("leaderboardCloseBtn").value("ok", false), true);
    EXPECT_FALSE(classic_e2e::PanelOpen(sim.State(), "LeaderboardUI"));
}

TEST(OnlinePlay, AnUnlockChargesTheServersPriceAndTheServerRefusesWhatItShouldRefuse) {
    Server server;
    testing_support::TempDir dataDir;
    SimSession sim(Args(server, dataDir.path()));
    const json signedIn = WaitForSignIn(sim);
    ASSERT_EQ(signedIn["curStep"], "13G_S");
    const std::string account = Account(dataDir.path());

    json r = Call(sim, {{"call", "UnlockProjectileItem"}, {"itemId", "PROJ_3"}});
    EXPECT_EQ(r["result"], "RESULT_SUCCESS");
    EXPECT_EQ(r["itemId"], "PROJ_3");
    json s = sim.State();
    EXPECT_EQ(s["profile"]["Coin"], kStartingCoins - 100);
    EXPECT_TRUE(s["profile"]["projectileItemInfos"].contains("PROJ_3"));

    // Refusals, and the profile stays as the server left it.
    struct Case {
        const char* call;
        const char* itemId;
        const char* result;
    };
    for (const Case& c : {Case{"UnlockProjectileItem", "PROJ_3", "RESULT_OVERCAPACITY"},
                          Case{"UnlockProjectileItem1000", "PROJ_17", "RESULT_NOT_ENOUGH_COIN"},
                          Case{"UnlockProjectileItem", "PROJ_99", "RESULT_ERROR"}}) {
        r = Call(sim, {{"call", c.call}, {"itemId", c.itemId}});
        EXPECT_EQ(r["result"], c.result) << c.call << " " << c.itemId;
        EXPECT_EQ(r["itemId"], "") << c.call << " " << c.itemId;
        EXPECT_EQ(sim.State()["profile"]["Coin"], kStartingCoins - 100) << c.call << " " << c.itemId;
    }

    // Equipping writes the user data the next sign-in reads.
    EXPECT_EQ(Call(sim, {{"call", "EquipProjectileItem"}, {"itemId", "PROJ_3"}})["result"], "RESULT_SUCCESS");
    const json payload = server.Payload(account);
    EXPECT_EQ(ServerCoins(payload), kStartingCoins - 100);
    EXPECT_EQ(payload["InfoResultPayload"]["UserData"]["user_cur_equip_proj_id"]["Value"], "PROJ_3");

    // Another data directory signed in with the same account gets the same coins and items.
    testing_support::TempDir otherDir;
    std::ofstream(otherDir.path() / "config.json") << json{{"gameServicesAccount", account}}.dump();
    SimSession other(Args(server, otherDir.path()));
    const json there = WaitForSignIn(other);
    EXPECT_EQ(there["curStep"], "13G_S");
    EXPECT_EQ(there["profile"]["Coin"], kStartingCoins - 100);
    EXPECT_TRUE(there["profile"]["projectileItemInfos"].contains("PROJ_3"));
    EXPECT_EQ(there["profile"]["CurEquipedProjID"], "PROJ_3");
    // and the home character holds that item's projectiles
    other.Step(120);
    const json held = other.Send({{"cmd", "find"}, {"name", "PROJ_3"}});
    EXPECT_EQ(held.value("found", false) && held.value("active", false), true) << held.dump();
    EXPECT_EQ(other.Send({{"cmd", "find"}, {"name", "PROJ_1"}}).value("found", true), false);
}

TEST(OnlinePlay, ATimeRewardClaimedBeforeItsPeriodIsRefusedByTheServer) {
    Server server;
    testing_support::TempDir dataDir;
    SimSession sim(Args(server, dataDir.path()));
    ASSERT_EQ(WaitForSignIn(sim)["curStep"], "13G_S");

    EXPECT_EQ(Call(sim, {{"call", "TakeTimeReward"}, {"takeCoin", 60}})["result"], "RESULT_SUCCESS");
    json s = sim.State();
    const int coins = s["profile"].value("Coin", 0);
    const std::string stamp = s["profile"].value("LastRewardedTime", "");
    EXPECT_EQ(coins, kStartingCoins + 60);
    EXPECT_EQ(stamp.size(), 19u) << stamp;  // MM/dd/yyyy HH:mm:ss

    // the next claim comes before the period is over: nothing changes
    EXPECT_EQ(Call(sim, {{"call", "TakeTimeReward"}, {"takeCoin", 60}})["result"], "RESULT_ERROR");
    s = sim.State();
    EXPECT_EQ(s["profile"]["Coin"], coins);
    EXPECT_EQ(s["profile"]["LastRewardedTime"], stamp);
    // and a reward the game does not give is refused as well
    EXPECT_EQ(Call(sim, {{"call", "AddGold"}, {"takeGold", 5000}})["result"], "RESULT_ERROR");
    EXPECT_EQ(sim.State()["profile"]["Coin"], coins);
}

// --- going offline mid-run -------------------------------------------------------------------

TEST(OnlinePlay, AServerThatStopsMidGameGivesErrorsAndTheLocalValuesStay) {
    Server server;
    testing_support::TempDir dataDir;
    std::string account;
    int coinsAfter = 0;
    {
        SimSession sim(Args(server, dataDir.path()));
        const json signedIn = WaitForSignIn(sim);
        ASSERT_EQ(signedIn["curStep"], "13G_S");
        account = Account(dataDir.path());
        ASSERT_EQ(sim.Send({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}}).value("ok", false), true);
        // Signed in, a game starts once the server has opened it (its seed decides the game).
        WaitFor(
            sim, [](const json& s) { return s["game"].value("IsPlaying", false) && s["uiMode"] == 1 && Idle(s); },
            "the game to start");
        server.Stop();  // gone while the game runs
        const json result = WaitFor(
            sim, [](const json& st) { return classic_e2e::PanelOpen(st, "IngameResultUI") && Idle(st); },
            "the result screen", 180);
        sim.Send({{"cmd", "autoplay"}, {"on", false}});
        const int takeGold = result["game"].value("CurTakeGold", -1);
        ASSERT_GT(takeGold, 0) << "the bonus stage pays coins";
        // the game result could not be confirmed: the coins the game added stay
        coinsAfter = result["profile"].value("Coin", 0);
        EXPECT_EQ(coinsAfter, kStartingCoins + takeGold);
        EXPECT_EQ(result["online"]["signedIn"], true);  // the sign-in of this run stays
        // every further operation reports the error and changes nothing on the server's behalf
        EXPECT_EQ(Call(sim, {{"call", "AddGold"}, {"takeGold", 0}})["result"], "RESULT_ERROR");
        EXPECT_EQ(Call(sim, {{"call", "UnlockProjectileItem"}, {"itemId", "PROJ_4"}})["result"], "RESULT_ERROR");
        json s = sim.State();
        EXPECT_EQ(s["profile"]["Coin"], coinsAfter);
        EXPECT_FALSE(s["profile"]["projectileItemInfos"].contains("PROJ_4"));
        // a failed equip leaves the item every player owns
        EXPECT_EQ(Call(sim, {{"call", "EquipProjectileItem"}, {"itemId", "PROJ_1"}})["result"], "RESULT_ERROR");
        EXPECT_EQ(Call(sim, {{"call", "GetTime"}})["result"], "RESULT_ERROR");
    }  // the session's end quits the game, which saves
    // The local save kept them, and the game's report: the next start without
    // a server shows them.
    {
        SimSession sim({"--data-dir", dataDir.path().string()});
        const json s = WaitForSignIn(sim);
        EXPECT_EQ(s["curStep"], "13GgL");
        EXPECT_EQ(s["profile"]["Coin"], coinsAfter);
        ASSERT_TRUE(s["profile"].contains("pendingReports")) << s["profile"].dump();
        EXPECT_EQ(s["profile"]["pendingReports"].size(), 1u) << s["profile"].dump();
    }
    // The next sign-in to the server sends the report, and the server confirms the game.
    server.Start();
    SimSession sim(Args(server, dataDir.path()));
    WaitForSignIn(sim);
    const json s = WaitFor(
        sim, [](const json& st) { return !st["profile"].contains("pendingReports") && Idle(st); },
        "the kept report to be confirmed");
    EXPECT_EQ(s["profile"]["Coin"], coinsAfter);
    EXPECT_EQ(ServerCoins(server.Payload(account)), coinsAfter);
}

TEST(OnlinePlay, AResultSentAfterTheSessionExpiredIsTakenAfterSigningInAgain) {
    Server server;
    testing_support::TempDir dataDir;
    SimSession sim(Args(server, dataDir.path()));
    ASSERT_EQ(WaitForSignIn(sim)["curStep"], "13G_S");
    const std::string account = Account(dataDir.path());
    ASSERT_EQ(sim.Send({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}}).value("ok", false), true);
    WaitFor(
        sim, [](const json& s) { return s["game"].value("IsPlaying", false) && Idle(s); }, "the game to start");
    // The server forgets every session while the game runs.
    auto db = qvserver::Database::Open(server.DbUrl(), 1);
    db->Transaction([](qvserver::DbConn& c) { c.Exec("UPDATE sessions SET expires_at = 0"); });
    const json result = WaitFor(
        sim, [](const json& st) { return classic_e2e::PanelOpen(st, "IngameResultUI") && Idle(st); },
        "the result screen", 180);
    sim.Send({{"cmd", "autoplay"}, {"on", false}});
    const int takeGold = result["game"].value("CurTakeGold", -1);
    ASSERT_GT(takeGold, 0);
    // Signed in again and sent again: the server took the game.
    EXPECT_EQ(result["profile"]["Coin"], kStartingCoins + takeGold);
    EXPECT_FALSE(result["profile"].contains("pendingReports")) << result["profile"].dump();
    EXPECT_EQ(ServerCoins(server.Payload(account)), kStartingCoins + takeGold);
    EXPECT_NE(server.Log().find("\"status\":401"), std::string::npos) << "the expired session was refused first";
}

}  // namespace
