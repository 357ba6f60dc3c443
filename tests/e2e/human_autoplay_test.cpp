// The human model and the continues of the autoplay request, through the
// protocol: the state shows the model in use, bad members are refused with a
// message naming them, a game of the model is the same game for the same
// seeds, and the player takes as many continue offers as it was told to.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/SimProcess.h"

namespace {

using nlohmann::json;
using testing_support::Lines;
using testing_support::RunSim;

const json kTutorialsDone = {{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}}}};

json LastState(const testing_support::SimRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return run.responses.empty() ? json() : run.responses.back();
}

TEST(HumanAutoplay, TheStateShowsTheModelInUseAndNullWithoutOne) {
    const auto run = RunSim({}, Lines({{{"cmd", "autoplay"}, {"on", true}, {"human", {{"reactionMs", 150}}}},
                                       {{"cmd", "state"}},
                                       {{"cmd", "autoplay"}, {"on", true}},
                                       {{"cmd", "state"}}}));
    ASSERT_EQ(run.responses.size(), 4u) << run.stderrText;
    EXPECT_EQ(run.responses[0]["ok"], true) << run.responses[0].dump();
    // Members left out keep the model's defaults.
    EXPECT_EQ(run.responses[1]["autoplay"]["human"],
              json({{"reactionMs", 150}, {"reactionSpreadMs", 30}, {"jitterDeg", 4.0}, {"seed", 1}}));
    EXPECT_EQ(run.responses[1]["autoplay"]["continues"], 0);
    EXPECT_TRUE(run.responses[3]["autoplay"]["human"].is_null());
}

TEST(HumanAutoplay, BadMembersAreRefusedNamingThem) {
    struct Case {
        json request;
        const char* names;
    };
    const std::vector<Case> cases = {
        {{{"human", 3}}, "\"human\""},
        {{{"human", {{"reactionMs", -1}}}}, "human.reactionMs"},
        {{{"human", {{"reactionMs", 2001}}}}, "human.reactionMs"},
        {{{"human", {{"reactionMs", 1.5}}}}, "human.reactionMs"},
        {{{"human", {{"reactionSpreadMs", -30}}}}, "human.reactionSpreadMs"},
        {{{"human", {{"jitterDeg", "4"}}}}, "human.jitterDeg"},
        {{{"human", {{"jitterDeg", -0.5}}}}, "human.jitterDeg"},
        {{{"human", {{"seed", -2}}}}, "human.seed"},
        {{{"human", {{"reaction", 200}}}}, "\"reaction\""},
        {{{"continues", -1}}, "\"continues\""},
        {{{"continues", true}}, "\"continues\""},
    };
    std::vector<json> requests;
    for (const Case& c : cases) {
        json r = c.request;
        r["cmd"] = "autoplay";
        r["on"] = true;
        requests.push_back(r);
    }
    requests.push_back({{"cmd", "state"}});
    const auto run = RunSim({}, Lines(requests));
    ASSERT_EQ(run.responses.size(), cases.size() + 1) << run.stderrText;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(run.responses[i]["ok"], false) << cases[i].request.dump();
        EXPECT_NE(run.responses[i].value("error", "").find(cases[i].names), std::string::npos)
            << cases[i].request.dump() << " -> " << run.responses[i].dump();
    }
    EXPECT_TRUE(run.responses.back()["autoplay"].is_null()) << "a refused request switched the player on";
}

// A classic game of the model from a fresh profile, to its end (it loses on purpose past stage 20).
json HumanGame(const std::string& gameSeed, uint32_t modelSeed) {
    std::vector<json> requests = {kTutorialsDone,
                                  {{"cmd", "autoplay"},
                                   {"on", true},
                                   {"maxStage", 20},
                                   {"human", {{"reactionMs", 200}, {"jitterDeg", 4}, {"seed", modelSeed}}}}};
    for (int i = 0; i < 40; ++i) requests.push_back({{"cmd", "step"}, {"seconds", 30}});
    requests.push_back({{"cmd", "state"}});
    return LastState(RunSim({"--seed", gameSeed}, Lines(requests)));
}

TEST(HumanAutoplay, AGameOfTheModelIsTheSameGameForTheSameSeeds) {
    const json first = HumanGame("11", 3);
    ASSERT_TRUE(first["autoplay"]["finished"].get<bool>()) << first["game"].dump();
    const json& stages = first["autoplay"]["stages"];
    ASSERT_FALSE(stages.empty());
    EXPECT_FALSE(stages.back()["cleared"].get<bool>()) << "the game ends on a stage it lost";
    EXPECT_EQ(HumanGame("11", 3)["autoplay"]["stages"], stages);
}

TEST(HumanAutoplay, ThePlayerTakesTheContinueOffersItWasToldTo) {
    // The built-in player loses on purpose from stage 6 on: with one continue
    // it plays stage 6 again and loses it again, and the second loss ends the game.
    std::vector<json> requests = {kTutorialsDone,
                                  {{"cmd", "autoplay"}, {"on", true}, {"maxStage", 5}, {"continues", 1}}};
    for (int i = 0; i < 12; ++i) requests.push_back({{"cmd", "step"}, {"seconds", 10}});
    requests.push_back({{"cmd", "state"}});
    const json state = LastState(RunSim({"--seed", "2"}, Lines(requests)));
    ASSERT_TRUE(state["autoplay"]["finished"].get<bool>()) << state["game"].dump();
    EXPECT_EQ(state["autoplay"]["continuesTaken"], 1);
    EXPECT_EQ(state["game"]["gameOverCount"], 2);
    EXPECT_EQ(state["game"]["StageLevel"], 6);
}

}  // namespace
