// The server confirms a result by playing its replay: `quorvane sim --server`
// plays a signed-in game against a real quorvane-server; its result, kept by
// the game while the server was away, is sent again through the server's API
// as it is (confirmed: the server pays the coins the replayed game took) and
// doctored (a claim beyond the game, a tap taken out of the replay, the
// replay of another game: each refused, naming the first difference).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/replay/Replay.h"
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

TEST(OnlineReplays, AResultIsConfirmedByPlayingItsReplayAndForgeriesAreRefusedNamingTheFirstDifference) {
    testing_support::TempDir dir;
    // The sim runs its frames faster than real time: the server is told how far a game's clock may run ahead.
    std::ofstream((dir.path() / "title.json").string()) << json{{"SecretHashIterations", 1000}, {"MaxGameClockRate", 1000}}.dump();
    const std::vector<std::string> serverArgs = {"--db", "sqlite:" + (dir.path() / "server.sqlite3").string(),
                                                 "--title-config", (dir.path() / "title.json").string(), "--rate-ip", "0",
                                                 "--rate-player", "0"};
    std::string error;
    auto server = qvtest::ServerProcess::Start(serverArgs, (dir.path() / "server.log").string(), &error);
    ASSERT_TRUE(server) << error;
    const fs::path data = dir.path() / "player";

    json pending;
    {
        SimSession sim({"--server", "http://127.0.0.1:" + std::to_string(server->Port()), "--data-dir", data.string()});
        const json signedIn = StepUntil(sim, [](const json& s) { return s["online"]["signedIn"] == true && s["online"]["pending"] == 0; }, 3000);
        ASSERT_EQ(signedIn["online"]["signedIn"], true) << sim.StdErr();
        sim.Send({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 4}});
        // The game is lost on stage 5 and the continue screen is up: the server goes away before the result.
        const json lost = StepUntil(sim, [](const json& s) { return s["game"]["gameOverCount"] == 1; }, 20000);
        ASSERT_EQ(lost["game"]["gameOverCount"], 1);
        server->Terminate();
        const json kept = StepUntil(sim, [](const json& s) {
            return s["profile"].contains("pendingReports") && !s["profile"]["pendingReports"].empty() && s["online"]["pending"] == 0;
        }, 3000);
        ASSERT_TRUE(kept["profile"].contains("pendingReports")) << sim.StdErr();
        pending = json::parse(kept["profile"]["pendingReports"][0].get<std::string>());
    }
    ASSERT_EQ(pending["function"], "gameResultProc");
    const json args = pending["args"];
    ASSERT_TRUE(args.contains("replay") && args.contains("gameId")) << args.dump();
    std::string why;
    const auto replay = quorvane::Replay::FromBase64(args["replay"].get<std::string>(), &why);
    ASSERT_TRUE(replay) << why;
    EXPECT_EQ(replay->gameId, args["gameId"]);
    EXPECT_EQ(replay->result.coin, args["coin"]);

    // The server again, on its database; the test speaks for the player with its game-services account.
    server = qvtest::ServerProcess::Start(serverArgs, (dir.path() / "server2.log").string(), &error);
    ASSERT_TRUE(server) << error;
    std::ifstream prefsFile(data / "prefs.json");
    const json prefs = json::parse(prefsFile);
    const std::string account = prefs["GameServicesAccount"].get<std::string>();
    qvtest::ApiClient api(server->Port());
    const size_t colon = account.find(':');
    const qvtest::Reply gs = api.Post("/GameServices/Login", {{"Name", account.substr(0, colon)}, {"Secret", account.substr(colon + 1)}});
    ASSERT_EQ(gs.status, 200) << gs.text;
    const qvtest::Reply login = api.Post("/Client/LoginWithGoogleAccount", {{"TitleId", "QUORVANE"},
                                                                           {"ServerAuthCode", gs.data()["ServerAuthCode"]},
                                                                           {"CreateAccount", false},
                                                                           {"InfoRequestParameters", qvtest::InfoRequest()}});
    ASSERT_EQ(login.status, 200) << login.text;
    const std::string ticket = login.data()["SessionTicket"].get<std::string>();
    const int coinsBefore = login.data()["InfoResultPayload"]["UserVirtualCurrency"]["CO"].get<int>();

    struct Forgery {
        const char* what;
        json args;
        const char* named;
    };
    quorvane::Replay tapLess = *replay;
    for (size_t i = 0; i < tapLess.events.size(); ++i)
        if (tapLess.events[i].kind == quorvane::ReplayEvent::Kind::Tap && tapLess.events[i].frame > tapLess.checkpoints.at(0).frame) {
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
    const std::string gsTicket = gs.data()["SessionTicket"].get<std::string>();
    for (const auto& [board, value] : {std::pair<const char*, json>{"high_score", replay->result.score}, {"top_stage", args["stage"]}}) {
        SCOPED_TRACE(board);
        const qvtest::Reply own = api.Post("/GameServices/GetLeaderboard", {{"Leaderboard", board}}, gsTicket);
        ASSERT_EQ(own.status, 200) << own.text;
        EXPECT_EQ(own.data()["PlayerEntry"]["StatValue"], value) << own.text;
        const qvtest::Reply same = api.Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", value}}, gsTicket);
        ASSERT_EQ(same.status, 200) << same.text;
        EXPECT_FALSE(same.data()["Improved"].get<bool>());
        EXPECT_EQ(api.Post("/GameServices/SubmitScore", {{"Leaderboard", board}, {"Value", 1}}, gsTicket).data()["Value"], value);
    }

    // The run is kept with the player's leaderboard entries, and the ranking screen watches it.
    const qvtest::Reply kept = api.Post("/GameServices/GetLeaderboardReplay",
                                        {{"Leaderboard", "high_score"}, {"PlayerId", gs.data()["PlayerId"]}},
                                        gs.data()["SessionTicket"].get<std::string>());
    ASSERT_EQ(kept.status, 200) << kept.text;
    EXPECT_EQ(kept.data()["Replay"], args["replay"]);
    EXPECT_EQ(kept.data()["Value"], replay->result.score);
    {
        SimSession sim({"--server", "http://127.0.0.1:" + std::to_string(server->Port()), "--data-dir", data.string()});
        StepUntil(sim, [](const json& s) { return s["online"]["signedIn"] == true && s["online"]["pending"] == 0; }, 3000);
        sim.Step(200);  // the home screen's pop-ins
        ASSERT_TRUE(sim.Send({{"cmd", "click"}, {"name", "rankingBtn"}}).value("ok", false));
        StepUntil(sim, [](const json& s) { return s["online"]["pending"] == 0; }, 600);  // the boards came
        ASSERT_TRUE(sim.Send({{"cmd", "click"}, {"name", "highScoreWatchBtn1"}}).value("ok", false)) << sim.StdErr();
        const json watched = StepUntil(sim, [](const json& s) { return s["replay"]["playback"]["state"] == "matched"; }, 20000);
        EXPECT_EQ(watched["replay"]["playback"]["state"], "matched") << watched["replay"].dump();
        EXPECT_EQ(watched["replay"]["playback"]["played"]["score"], replay->result.score);
    }
    server->Terminate();
}

}  // namespace
