// Every designed challenge set can be cleared: for each challenge of the
// assets, the built-in player starts its first set from a fresh profile
// (tutorials done) with seed 1 and plays on through every set by accepting
// each next-set offer, until the last set sends it home. A set it cannot clear
// is named, with the stage it lost, and the run goes on from the set after it,
// so one test run names every set that needs a fix.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/classic_session.h"
#include "tests/support/EngineFixture.h"

namespace {

using nlohmann::json;
constexpr int kStagesPerSet = 5;

// challenge id -> number of stage sets, from the packaged challenge definitions.
std::map<std::string, int> DesignedChallenges() {
    std::map<std::string, int> out;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourceAssets() / "Challenges")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || doc.value("kind", "") != "ChallengeDefinition") continue;
        out[doc["id"].get<std::string>()] = static_cast<int>(doc["stageSetDatas"].size());
    }
    return out;
}

TEST(ChallengeSolvability, TheBuiltInPlayerClearsEverySetOfEveryChallenge) {
    const auto challenges = DesignedChallenges();
    ASSERT_FALSE(challenges.empty()) << "no challenge definitions in the assets";
    for (const auto& [id, setCount] : challenges) {
        SCOPED_TRACE(id);
        classic_e2e::SimSession sim({"--seed", "1"});
        ASSERT_EQ(sim.Send({{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}}}})["ok"], true);
        sim.StepSeconds(1);  // start-up: the home screen
        std::vector<std::string> failures;
        size_t seen = 0;  // stages of earlier runs in the player's report
        json state;
        for (int set = 0; set < setCount;) {
            const json started = sim.Send({{"cmd", "start_challenge"}, {"id", id}, {"set", set}});
            ASSERT_EQ(started.value("started", false), true) << started.dump();
            ASSERT_EQ(sim.Send({{"cmd", "autoplay"}, {"on", true}, {"nextSet", true}})["ok"], true);
            // A set takes well under a minute of play; give every set left two.
            const int budget = (setCount - set) * 120;
            for (int s = 0; s < budget; s += 10) {
                sim.StepSeconds(10);
                state = sim.State();
                if (state["autoplay"]["finished"] == true) break;
            }
            const json& autoplay = state["autoplay"];
            ASSERT_TRUE(autoplay["finished"].get<bool>())
                << "the run from set " << set + 1 << " did not end; it stands on stage " << state["game"]["StageLevel"];
            const json& stages = autoplay["stages"];
            int lost = 0;
            for (size_t i = seen; i < stages.size(); ++i) {
                if (stages[i]["cleared"].get<bool>()) continue;
                lost = stages[i]["stage"].get<int>();
                failures.push_back("set " + std::to_string((lost - 1) / kStagesPerSet + 1) + " stage " +
                                   std::to_string((lost - 1) % kStagesPerSet + 1) + " (level " + std::to_string(lost) +
                                   ", " + stages[i]["shots"].dump() + " shots)");
                break;
            }
            seen = stages.size();
            if (lost == 0) {
                // Home after the last set, every stage cleared once.
                EXPECT_EQ(state["uiMode"], 0);
                break;
            }
            set = (lost - 1) / kStagesPerSet + 1;
        }
        EXPECT_TRUE(failures.empty()) << "the built-in player cannot clear " << testing::PrintToString(failures);
        if (!failures.empty()) continue;
        EXPECT_EQ(state["game"]["gameOverCount"], 0) << "lost on the way";
        EXPECT_EQ(state["profile"]["challengeInfos"][id]["clearedStageLevel"], setCount * kStagesPerSet);
        EXPECT_EQ(seen, static_cast<size_t>(setCount * kStagesPerSet)) << "stages were skipped or played twice";
    }
}

}  // namespace
