// The server confirms a result by playing its replay: `quorvane sim --server`
// plays a signed-in game against a real quorvane-server; its result, kept by
// the game while the server was away, is sent again through the server's API
// as it is (confirmed: the server pays the coins the replayed game took) and
// doctored (a claim beyond the game, a tap taken out of the replay, the
// replay of another game: each refused, naming the first difference).
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/replay/Replay.h"
#include "server/Db.h"
#include "tests/e2e/classic_session.h"
#include "tests/server/support/ServerHarness.h"
#include "tests/support/EngineFixture.h"

namespace {

using classic_e2e::SimSession;
using nlohmann::json;
namespace fs = std::filesystem;

// Steps the sim a frame at a time until `done` holds (at most `frames` frames).
json StepUntil(SimSession& sim, const std::function<bool(const json&)>& done, int frames) {
    json s;
    for (int i = 0; i < frames; ++i) {
        sim.Step(1);
        s = sim.State();
        if (!s.is_object() || done(s)) return s;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return s;
}

std::string TextOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes a process started (the server's replay checkers).
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

// The bytes waiting on a process's standard input, a pipe (-1 when it cannot be looked at).
int WaitingInput(pid_t pid) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int n = -1;
    if (::ioctl(fd, FIONREAD, &n) != 0) n = -1;
    ::close(fd);
    return n;
}

// The one of `checkers` (stopped) that a check has been sent to; waits for it
// up to a minute, -1 when none had one by then.
pid_t AwaitCheckSentTo(const std::vector<pid_t>& checkers) {
    for (int i = 0; i < 6000; ++i) {
        for (pid_t c : checkers)
            if (WaitingInput(c) > 0) return c;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// A signed-in game the sim played against a real server, whose result the
// game kept while the server was away; the server runs again on its database,
// and the test speaks for the player through its game-services account.
struct KeptGame {
    testing_support::TempDir dir;
    std::vector<std::string> serverArgs;
    std::unique_ptr<qvtest::ServerProcess> server;
    fs::path data;  // the player's data folder
    json args;      // the kept "gameResultProc" as the game would send it
    std::optional<quorvane::Replay> replay;
    json gs;  // the game-services sign-in
    std::string playerId, ticket;
    int coinsBefore = 0;
};

// `restartArgs`: more arguments for the server that takes the kept result.
void PlayAndKeepAGame(KeptGame& k, const std::vector<std::string>& restartArgs = {}) {
    // The sim runs its frames faster than real time: the server is told how far a game's clock may run ahead.
    std::ofstream((k.dir.path() / "title.json").string())
        << json{{"SecretHashIterations", 1000}, {"MaxGameClockRate", 1000}}.dump();
    k.serverArgs = {"--db",           "sqlite:" + (k.dir.path() / "server.sqlite3").string(),
                    "--title-config", (k.dir.path() / "title.json").string(),
                    "--rate-ip",      "0",
                    "--rate-player",  "0"};
    std::string error;
    k.server = qvtest::ServerProcess::Start(k.serverArgs, (k.dir.path() / "server.log").string(), &error);
    ASSERT_TRUE(k.server) << error;
    k.data = k.dir.path() / "player";

    json pending;
    {
        SimSession sim(
            {"--server", "http://127.0.0.1:" + std::to_string(k.server->Port()), "--data-dir", k.data.string()});
        const json signedIn = StepUntil(
            sim, [](const json& s) { return s["online"]["signedIn"] == true && s["online"]["pending"] == 0; }, 3000);
        ASSERT_EQ(signedIn["online"]["signedIn"], true) << sim.StdErr();
        sim.Send({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}});
        // The game is lost on stage 5 and the continue screen is up: the server goes away before the result.
        const json lost = StepUntil(
            sim, [](const json& s) { return s["game"]["gameOverCount"] == 1; }, 20000);
        ASSERT_EQ(lost["game"]["gameOverCount"], 1);
        k.server->Terminate();
        const json kept = StepUntil(
            sim,
            [](const json& s) {
                return s["profile"].contains("pendingReports") && !s["profile"]["pendingReports"].empty() &&
                       s["online"]["pending"] == 0;
            },
            3000);
        ASSERT_TRUE(kept["profile"].contains("pendingReports")) << sim.StdErr();
        pending = json::parse(kept["profile"]["pendingReports"][0].get<std::string>());
    }
    ASSERT_EQ(pending["function"], "gameResultProc");
    k.args = pending["args"];
    ASSERT_TRUE(k.args.contains("replay") && k.args.contains("gameId")) << k.args.dump();
    std::string why;
    k.replay = quorvane::Replay::FromBase64(k.args["replay"].get<std::string>(), &why);
    ASSERT_TRUE(k.replay) << why;
    EXPECT_EQ(k.replay->gameId, k.args["gameId"]);
    EXPECT_EQ(k.replay->result.coin, k.args["coin"]);

    k.serverArgs.insert(k.serverArgs.end(), restartArgs.begin(), restartArgs.end());
    k.server = qvtest::ServerProcess::Start(k.serverArgs, (k.dir.path() / "server2.log").string(), &error);
    ASSERT_TRUE(k.server) << error;
    std::ifstream prefsFile(k.data / "prefs.json");
    const json prefs = json::parse(prefsFile);
    const std::string account = prefs["GameServicesAccount"].get<std::string>();
    qvtest::ApiClient api(k.server->Port());
    const size_t colon = account.find(':');
    const qvtest::Reply gs =
        api.Post("/GameServices/Login", {{"Name", account.substr(0, colon)}, {"Secret", account.substr(colon + 1)}});
    ASSERT_EQ(gs.status, 200) << gs.text;
    k.gs = gs.data();
    const qvtest::Reply login =
        api.Post("/Client/LoginWithGoogleAccount", {{"TitleId", "QUORVANE"},
                                                    {"ServerAuthCode", k.gs["ServerAuthCode"]},
                                                    {"CreateAccount", false},
                                                    {"InfoRequestParameters", qvtest::InfoRequest()}});
    ASSERT_EQ(login.status, 200) << login.text;
    k.ticket = login.data()["SessionTicket"].get<std::string>();
    k.playerId = login.data()["PlayFabId"].get<std::string>();
    k.coinsBefore = login.data()["InfoResultPayload"]["UserVirtualCurrency"]["CO"].get<int>();
}

TEST(OnlineReplays, AResultIsConfirmedByPlayingItsReplayAndForgeriesAreRefusedNamingTheFirstDifference) {
    KeptGame k;
    ASSERT_NO_FATAL_FAILURE(PlayAndKeepAGame(k));
    auto& server = k.server;
    const json& args = k.args;
    const auto& replay = k.replay;
    const json& gs = k.gs;
    const fs::path& data = k.data;
    const std::string& ticket = k.ticket;
    const int coinsBefore = k.coinsBefore;
    qvtest::ApiClient api(server->Port());

    struct Forgery {
        const char* what;
        json args;
        const char* named;
    };
    quorvane::Replay tapLess = *replay;
    for (size_t i = 0; i < tapLess.events.size(); ++i)
        if (tapLess.events[i].kind == quorvane::ReplayEvent::Kind::Tap &&
            tapLess.events[i].frame > tapLess.checkpoints.at(0).frame) {
            tapLess.events.erase(tapLess.events.begin() + static_cast<long>(i));
            break;
        }
    quorvane::Replay otherGame = *replay;
    otherGame.gameId = "0123456789abcdef0123456789abcdef";
    json moreCoins = args, lessTaps = args, notThisGame = args, betterScore = args;
    moreCoins["coin"] = args["coin"].get<int>() + 3;
    lessTaps["replay"] = tapLess.ToBase64();
    notThisGame["replay"] = otherGame.ToBase64();
    betterScore["score"] = args["score"].get<int>() + 20;
    const Forgery forgeries[] = {
        {"more coins claimed than the game took", moreCoins, "coin: the result says"},
        {"a tap taken out of the replay", lessTaps, "stage 2"},
        {"the replay of another game", notThisGame, "replay: it is of game"},
        {"a better score claimed", betterScore, "score: the result says"},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        const qvtest::Reply r = api.Call(ticket, "gameResultProc", f.args);
        EXPECT_EQ(r.status, 400) << r.text;
        EXPECT_NE(r.body.value("errorMessage", "").find(f.named), std::string::npos) << r.text;
    }
    // As the game sent it: confirmed, and the coins paid are the replayed game's.
    const qvtest::Reply confirmed = api.Call(ticket, "gameResultProc", args);
    ASSERT_EQ(confirmed.status, 200) << confirmed.text;
    EXPECT_EQ(confirmed.data()["FunctionResult"]["coin"], coinsBefore + replay->result.coin);

    // Its score and stage are the player's bests on the boards; the game's own report of them is
    // taken, a lower one keeps the best.
    const std::string gsTicket = gs["SessionTicket"].get<std::string>();
    for (const auto& [board, value] :
         {std::pair<const char*, json>{"high_score", replay->result.score}, {"top_stage", args["stage"]}}) {
        SCOPED_TRACE(board);
        const qvtest::Reply own = api.Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}}, gsTicket);
        ASSERT_EQ(own.status, 200) << own.text;
        EXPECT_EQ(own.data()["PlayerEntry"]["StatValue"], value) << own.text;
        const qvtest::Reply same =
            api.Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", value}}, gsTicket);
        ASSERT_EQ(same.status, 200) << same.text;
        EXPECT_FALSE(same.data()["Improved"].get<bool>());
        EXPECT_EQ(
            api.Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", 1}}, gsTicket).data()["Value"],
            value);
    }

    // The run is kept with the player's leaderboard entries, and the ranking screen watches it.
    const qvtest::Reply kept = api.Post("/GameServices/GetLeaderboardReplay",
                                        {{"Leaderboard", "high_score"}, {"PlayerId", gs["PlayerId"]}}, gsTicket);
    ASSERT_EQ(kept.status, 200) << kept.text;
    EXPECT_EQ(kept.data()["Replay"], args["replay"]);
    EXPECT_EQ(kept.data()["Value"], replay->result.score);
    {
        SimSession sim({"--server", "http://127.0.0.1:" + std::to_string(server->Port()), "--data-dir", data.string()});
        StepUntil(
            sim, [](const json& s) { return s["online"]["signedIn"] == true && s["online"]["pending"] == 0; }, 3000);
        sim.Step(200);  // the home screen's pop-ins
        ASSERT_TRUE(sim.Send({{"cmd", "click"}, {"name", "rankingBtn"}}).value("ok", false));
        StepUntil(
            sim, [](const json& s) { return s["online"]["pending"] == 0; }, 600);  // the boards came
        ASSERT_TRUE(sim.Send({{"cmd", "click"}, {"name", "highScoreWatchBtn1"}}).value("ok", false)) << sim.StdErr();
        const json watched = StepUntil(
            sim, [](const json& s) { return s["replay"]["playback"]["state"] == "matched"; }, 20000);
        EXPECT_EQ(watched["replay"]["playback"]["state"], "matched") << watched["replay"].dump();
        EXPECT_EQ(watched["replay"]["playback"]["played"]["score"], replay->result.score);
    }
    server->Terminate();
}

// A report's replay is played before its write transaction: while a checker
// holds it, another player's call that writes is answered, and a report that
// finds every checker busy is answered at once (to be sent again); a player who
// changed meanwhile is not paid for a game played as someone else; and of two
// reports of one game, one is paid, once, even when the checker playing it is
// killed mid-check (a new one plays it again).
TEST(OnlineReplays, AReportIsCheckedOutsideTheWritesAndPaidOnceWhateverHappensToItsChecker) {
    KeptGame k;
    // One checker; two workers, one of which may wait for a check.
    ASSERT_NO_FATAL_FAILURE(PlayAndKeepAGame(k, {"--replay-checkers", "1", "--threads", "2"}));
    const int port = k.server->Port();
    qvtest::ApiClient api(port);
    const qvtest::Reply other = api.Post("/Client/LoginWithAndroidDeviceID", qvtest::DeviceLogin("another-player"));
    ASSERT_EQ(other.status, 200) << other.text;
    const std::string otherTicket = other.data()["SessionTicket"].get<std::string>();
    const int otherCoins = other.data()["InfoResultPayload"]["UserVirtualCurrency"]["CO"].get<int>();
    auto db = qvserver::Database::Open("sqlite:" + (k.dir.path() / "server.sqlite3").string(), 1);
    auto report = [&] {
        return std::async(std::launch::async,
                          [&] { return qvtest::ApiClient(port).Call(k.ticket, "gameResultProc", k.args); });
    };
    auto signal = [](const std::vector<pid_t>& ps, int sig) {
        for (pid_t p : ps) ::kill(p, sig);
    };

    // 1. While the report waits on its (stopped) checker, the other player's review reward is paid.
    std::vector<pid_t> checkers = ChildrenOf(k.server->Pid());
    ASSERT_FALSE(checkers.empty());
    signal(checkers, SIGSTOP);
    auto changed = report();
    ASSERT_GT(AwaitCheckSentTo(checkers), 0) << "the report never reached a replay checker";
    const qvtest::Reply review = api.Call(otherTicket, "AddCoin", {{"coin", 100}});
    EXPECT_EQ(review.status, 200) << review.text;
    EXPECT_EQ(review.data()["FunctionResult"]["coin"], otherCoins + 100);
    const qvtest::Reply opened = api.Call(k.ticket, "startGame", {{"mode", 0}});
    ASSERT_EQ(opened.status, 200) << opened.text;
    const json nothingWon = {{"gameId", opened.data()["FunctionResult"]["gameId"]},
                             {"coin", 0},
                             {"bossIds", json::array()},
                             {"replay", k.args["replay"]}};
    const qvtest::Reply busy = api.Call(k.ticket, "gameResultProc", nothingWon);
    EXPECT_EQ(busy.status, 503) << busy.text;
    EXPECT_EQ(busy.body.value("error", ""), "ReplayCheckUnavailable") << busy.text;

    // 2. The player's experience moves before the report is paid: the replay is no longer of this player.
    db->Transaction(
        [&](qvserver::DbConn& c) { c.Exec("UPDATE players SET exp = exp + 1 WHERE id = ?", {k.playerId}); });
    signal(checkers, SIGCONT);
    const qvtest::Reply refused = changed.get();
    EXPECT_EQ(refused.status, 400) << refused.text;
    EXPECT_EQ(refused.body.value("error", ""), "ReplayRefused") << refused.text;
    EXPECT_NE(refused.body.value("errorMessage", "").find("replay: played at level"), std::string::npos)
        << refused.text;
    db->Transaction(
        [&](qvserver::DbConn& c) { c.Exec("UPDATE players SET exp = exp - 1 WHERE id = ?", {k.playerId}); });

    // 3. The report twice at once; the checker playing it is killed.
    checkers = ChildrenOf(k.server->Pid());
    signal(checkers, SIGSTOP);
    auto first = report();
    const pid_t playing = AwaitCheckSentTo(checkers);
    ASSERT_GT(playing, 0) << "the report never reached a replay checker";
    auto second = report();
    ::kill(playing, SIGKILL);
    signal(checkers, SIGCONT);
    const qvtest::Reply a = first.get(), b = second.get();
    const qvtest::Reply& paid = a.status == 200 ? a : b;
    const qvtest::Reply& again = a.status == 200 ? b : a;
    ASSERT_EQ(paid.status, 200) << a.text << "\n" << b.text;
    EXPECT_EQ(paid.data()["FunctionResult"]["coin"], k.coinsBefore + k.replay->result.coin);
    EXPECT_EQ(again.status, 409) << again.text;
    EXPECT_EQ(again.body.value("error", ""), "GameAlreadyReported") << again.text;
    const qvtest::Reply balance = api.Call(k.ticket, "AddCoin", {{"coin", 0}});
    EXPECT_EQ(balance.data()["FunctionResult"]["coin"], k.coinsBefore + k.replay->result.coin) << balance.text;
    EXPECT_NE(TextOf(k.server->LogPath()).find("a replay checker ended during a check"), std::string::npos);
    k.server->Terminate();
}

}  // namespace
