// A challenge played through the automation protocol as a player would: the
// challenge button, the screen's first card, its start button, the set played
// by the built-in player, the offer of the next set declined and the progress
// kept in the saved profile; and the start_challenge request's refusals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using nlohmann::json;
using testing_support::Lines;

// Two runs share one data directory. The first plays set 1 through the screen, the second opens
// the same screen to read back what was kept. `dir` has to outlive both.
TEST(ChallengeGame, ANewPlayerAtLevelTwoPlaysTheFirstSetFromTheChallengeScreen) {
    testing_support::TempDir dir;
    // Responses are checked by position, so the order here fixes the indices below: 3 to 6 are the
    // finds on the challenge screen, 10 is the state just after the start, 13 the state after 90
    // seconds of play. TutorialFlag 15 marks the tutorials as seen.
    const std::vector<json> requests = {
        {{"cmd", "set_profile"}, {"profile", {{"Level", 2}, {"TutorialFlag", 15}}}},
        {{"cmd", "step"}, {"seconds", 3}},  // the home buttons pop in
        {{"cmd", "click"}, {"name", "challengeBtn"}},
        {{"cmd", "find"}, {"name", "Card_1/challengeTxt"}},
        {{"cmd", "find"}, {"name", "Card_1/bossImg"}},
        {{"cmd", "find"}, {"name", "Card_1/projectileImg"}},
        {{"cmd", "find"}, {"name", "completionBtnRtf"}},
        {{"cmd", "click"}, {"name", "ch1Btn"}},
        {{"cmd", "step"}, {"seconds", 1}},
        {{"cmd", "find"}, {"name", "stageNameTxt"}},
        {{"cmd", "state"}},
        {{"cmd", "autoplay"}, {"on", true}},  // declines the next-set offer
        {{"cmd", "step"}, {"seconds", 90}},
        {{"cmd", "state"}},
        {{"cmd", "quit"}},
    };
    // The fixed seed keeps the built-in player's game repeatable, which matters because it has to
    // clear the set within the 90 seconds given.
    const auto run = testing_support::RunSim({"--seed", "1", "--data-dir", dir.path().string()}, Lines(requests));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
    // Covers the finds too: one that meets a hidden object still answers ok and reports it through
    // `active`, as response 6 shows.
    for (const json& r : run.responses) ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(run.responses[3]["text"], "Challenge 1");
    EXPECT_EQ(run.responses[4]["sprite"], "boss_ch_1_6");  // the boss of set 1's boss stage
    EXPECT_EQ(run.responses[5]["sprite"], "PROJ_CH_1");    // the reward of set 15
    EXPECT_EQ(run.responses[6]["active"], false);
    EXPECT_EQ(run.responses[9]["text"], "<color=white>Challenge 1</color>");
    // Taken one second after the click on the start button and before autoplay is switched on, so
    // it shows the game as the button started it.
    const json& playing = run.responses[10];
    EXPECT_EQ(playing["uiMode"], 1);
    EXPECT_EQ(playing["game"]["CurGameMode"], 1);
    EXPECT_EQ(playing["game"]["CurChallengeId"], "challenge_1");
    EXPECT_EQ(playing["game"]["StageLevel"], 1);
    // Searches the dumped text, so the check does not depend on how the panel list is laid out.
    EXPECT_EQ(playing["openPanels"].dump().find("ChallengeUI"), std::string::npos) << "the game closed the screen";

    const json& after = run.responses[13];
    // The checks below describe a finished game, so stop here if the 90 seconds were too short.
    ASSERT_TRUE(after["autoplay"]["finished"].get<bool>()) << after["game"].dump();
    EXPECT_EQ(after["uiMode"], 0) << "home after the declined offer";
    EXPECT_EQ(after["game"]["gameOverCount"], 0);
    // Levels count on through the sets, five stages each: 5 is the last stage of set 1, and level
    // 6 would open set 2.
    EXPECT_EQ(after["profile"]["challengeInfos"]["challenge_1"]["clearedStageLevel"], 5);
    // Five entries, all cleared, mean that no stage was lost or played twice and that set 2 was
    // not begun.
    ASSERT_EQ(after["autoplay"]["stages"].size(), 5u);
    for (const json& s : after["autoplay"]["stages"]) EXPECT_TRUE(s["cleared"].get<bool>()) << s.dump();

    // the progress is in the saved profile: a new run shows the second set
    const std::vector<json> again = {{{"cmd", "step"}, {"seconds", 3}},
                                     {{"cmd", "click"}, {"name", "challengeBtn"}},
                                     {{"cmd", "find"}, {"name", "Card_1/challengeTxt"}}};
    // No set_profile is sent this time, so the second set can only come from what the first run
    // left in the directory.
    const auto second = testing_support::RunSim({"--seed", "1", "--data-dir", dir.path().string()}, Lines(again));
    ASSERT_EQ(second.responses.size(), again.size()) << second.stderrText;
    EXPECT_EQ(second.responses[2]["text"], "Challenge 2");
}

// Sends a table of requests to a single run, so each row meets the state left by the rows before
// it.
TEST(ChallengeGame, StartChallengeRefusesWhatItCannotStart) {
    struct Case {
        json request;
        std::string answer;  // "started", "not started" or the start of the error
    };
    // Row order matters. The first request comes before any frame has run, and the step after it
    // gets the game past start-up. The only start that succeeds is next to last, so that the final
    // row meets a game in play. `set` counts from 0: with three sets, 3 is one past the end and 2
    // is the last.
    const std::vector<Case> cases = {
        {{{"cmd", "start_challenge"}, {"id", "challenge_1"}, {"set", 0}}, "start_challenge: the game starts up"},
        {{{"cmd", "step"}, {"frames", 1}}, ""},
        {{{"cmd", "start_challenge"}, {"set", 0}}, "\"id\" must be"},
        {{{"cmd", "start_challenge"}, {"id", 3}, {"set", 0}}, "\"id\" must be"},
        {{{"cmd", "start_challenge"}, {"id", "challenge_1"}}, "\"set\" must be"},
        {{{"cmd", "start_challenge"}, {"id", "challenge_1"}, {"set", -1}}, "\"set\" must be"},
        {{{"cmd", "start_challenge"}, {"id", "challenge_1"}, {"set", 1.5}}, "\"set\" must be"},
        {{{"cmd", "start_challenge"}, {"id", "no_such_challenge"}, {"set", 0}}, "not started"},
        {{{"cmd", "start_challenge"}, {"id", "challenge_2"}, {"set", 3}}, "not started"},  // three sets
        {{{"cmd", "start_challenge"}, {"id", "challenge_2"}, {"set", 2}}, "started"},
        {{{"cmd", "start_challenge"}, {"id", "challenge_2"}, {"set", 0}}, "start_challenge: a game is in play"},
    };
    // Same order as the table, so response i belongs to case i; the extra state request is
    // answered last, making 12 responses for 11 cases.
    std::vector<json> requests;
    for (const Case& c : cases) requests.push_back(c.request);
    requests.push_back({{"cmd", "state"}});
    const auto run = testing_support::RunSim({"--seed", "1"}, Lines(requests));
    ASSERT_EQ(run.responses.size(), requests.size()) << run.stderrText;
    for (size_t i = 0; i < cases.size(); ++i) {
        const json& r = run.responses[i];
        SCOPED_TRACE(cases[i].request.dump() + " -> " + r.dump());
        // The step row is there only for its effect on the game, so its reply is not checked.
        if (cases[i].answer.empty()) continue;
        // A well-formed request that names an unknown challenge or set is not an error: it answers
        // ok with `started` false. Malformed or badly timed requests take the other branch.
        if (cases[i].answer == "started" || cases[i].answer == "not started") {
            EXPECT_EQ(r["ok"], true);
            EXPECT_EQ(r["started"], cases[i].answer == "started");
        } else {
            EXPECT_EQ(r["ok"], false);
            // rfind from position 0 matches only at the start, so the rest of the message may
            // change freely. With no error text the default "" gives npos and the check fails
            // without throwing.
            EXPECT_EQ(r.value("error", "").rfind(cases[i].answer, 0), 0u);
        }
    }
    const json& state = run.responses.back();
    // Set 2 and not 0: the refused last request left the running game as it was.
    EXPECT_EQ(state["game"]["CurChallengeId"], "challenge_2");
    EXPECT_EQ(state["game"]["CurChallengeSetIdx"], 2);
}

}  // namespace
