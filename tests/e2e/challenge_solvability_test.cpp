// Every designed challenge set can be cleared: for each challenge of the
// assets, the built-in player starts its first set from a fresh profile
// (tutorials done) with seed 1 and plays on through every set by accepting
// each next-set offer, until the last set sends it home. A set it cannot clear
// (lost, or no shot found in a minute of play) is named with its stage, and the
// check goes on from the set after it, so one run names every set to fix.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/classic_session.h"
#include "tests/support/EngineFixture.h"

namespace {

using nlohmann::json;
constexpr int kStagesPerSet = 5;

// challenge id -> number of stage sets, from the challenge definitions of `assets`.
std::map<std::string, int> DesignedChallenges(const std::filesystem::path& assets) {
    std::map<std::string, int> out;
    for (const auto& entry : std::filesystem::directory_iterator(assets / "Challenges")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || doc.value("kind", "") != "ChallengeDefinition") continue;
        out[doc["id"].get<std::string>()] = static_cast<int>(doc["stageSetDatas"].size());
    }
    return out;
}

struct CheckResult {
    std::vector<std::string> failures;  // "set S stage N (level L, K shots)", one per set not cleared
    json state;                         // the last state seen
    size_t stagesPlayed = 0;
};

std::string SetAndStage(int level) {
    return "set " + std::to_string((level - 1) / kStagesPerSet + 1) + " stage " +
           std::to_string((level - 1) % kStagesPerSet + 1) + " (level " + std::to_string(level);
}

// The built-in player plays challenge `id` of `assets` from its first set on,
// accepting each offer of the next set. After a set it loses, or one where it
// finds no shot to fire for a minute of play, it starts the set after it (in a
// new run for a stuck one), so every set is tried.
CheckResult CheckChallenge(const std::filesystem::path& assets, const std::string& id, int setCount) {
    CheckResult result;
    std::unique_ptr<classic_e2e::SimSession> sim;
    size_t seen = 0;  // stages of this run's earlier starts in the player's report
    auto newRun = [&] {
        sim = std::make_unique<classic_e2e::SimSession>(
            std::vector<std::string>{"--seed", "1", "--assets", assets.string()});
        EXPECT_EQ(sim->Send({{"cmd", "set_profile"}, {"profile", {{"TutorialFlag", 15}}}})["ok"], true);
        sim->StepSeconds(1);  // start-up: the home screen
        seen = 0;
    };
    newRun();
    json& state = result.state;
    for (int set = 0; set < setCount;) {
        const json started = sim->Send({{"cmd", "start_challenge"}, {"id", id}, {"set", set}});
        if (started.value("started", false) != true) {
            ADD_FAILURE() << "set " << set + 1 << " did not start: " << started.dump();
            return result;
        }
        EXPECT_EQ(sim->Send({{"cmd", "autoplay"}, {"on", true}, {"nextSet", true}})["ok"], true);
        // A stage takes seconds; one that has not ended in a minute never will.
        int level = -1, still = 0;
        bool stuck = false;
        for (;;) {
            sim->StepSeconds(10);
            state = sim->State();
            if (state["autoplay"]["finished"] == true) break;
            const int now = state["game"]["StageLevel"].get<int>();
            still = now == level ? still + 10 : 0;
            level = now;
            if (still >= 60) {
                stuck = true;
                break;
            }
        }
        const json& stages = state["autoplay"]["stages"];
        int lost = 0;
        for (size_t i = seen; i < stages.size(); ++i) {
            if (stages[i]["cleared"].get<bool>()) continue;
            lost = stages[i]["stage"].get<int>();
            result.failures.push_back(SetAndStage(lost) + ", " + stages[i]["shots"].dump() + " shots)");
            break;
        }
        result.stagesPlayed += stages.size() - seen;
        seen = stages.size();
        if (stuck) {
            lost = level;
            result.failures.push_back(SetAndStage(lost) + ", no shot found in a minute)");
            ++result.stagesPlayed;
        }
        if (lost == 0) break;  // on through the last set
        set = (lost - 1) / kStagesPerSet + 1;
        if (stuck && set < setCount) newRun();
    }
    return result;
}

TEST(ChallengeSolvability, TheBuiltInPlayerClearsEverySetOfEveryChallenge) {
    const auto assets = testing_support::SourceAssets();
    const auto challenges = DesignedChallenges(assets);
    ASSERT_FALSE(challenges.empty()) << "no challenge definitions in the assets";
    for (const auto& [id, setCount] : challenges) {
        SCOPED_TRACE(id);
        const CheckResult r = CheckChallenge(assets, id, setCount);
        EXPECT_TRUE(r.failures.empty()) << "the built-in player cannot clear " << testing::PrintToString(r.failures);
        if (!r.failures.empty()) continue;
        // home after the last set, every stage cleared once, never lost
        EXPECT_EQ(r.state["uiMode"], 0);
        EXPECT_EQ(r.state["game"]["gameOverCount"], 0) << "lost on the way";
        EXPECT_EQ(r.state["profile"]["challengeInfos"][id]["clearedStageLevel"], setCount * kStagesPerSet);
        EXPECT_EQ(r.stagesPlayed, static_cast<size_t>(setCount * kStagesPerSet))
            << "stages were skipped or played twice";
    }
}

// The check names a set it cannot clear and still tries the sets after it: a
// copy of the first challenge whose second set opens with a stage the ring
// cannot take (armies all round, no gap a shot could pass).
TEST(ChallengeSolvability, ASetThatCannotBeClearedIsNamedAndTheNextSetsAreStillTried) {
    testing_support::TempDir dir;
    const auto assets = dir.path() / "assets";
    std::filesystem::copy(testing_support::SourceAssets(), assets, std::filesystem::copy_options::recursive);
    const auto file = assets / "Challenges" / "Challenge_1.json";
    json doc;
    {
        std::ifstream in(file);
        doc = json::parse(in);
    }
    doc["stageSetDatas"].erase(doc["stageSetDatas"].begin() + 3, doc["stageSetDatas"].end());  // three sets
    json& blocked = doc["stageSetDatas"][1]["stageDatas"][0]["bossData"];
    blocked["isRandomSapwnAngles"] = false;
    blocked["armySpawnAngles"] = json::array();
    for (int a = 0; a < 360; a += 10) blocked["armySpawnAngles"].push_back(a);
    std::ofstream(file) << doc.dump(2);

    const CheckResult r = CheckChallenge(assets, "challenge_1", 3);
    ASSERT_EQ(r.failures.size(), 1u) << testing::PrintToString(r.failures);
    EXPECT_EQ(r.failures[0], "set 2 stage 1 (level 6, no shot found in a minute)");
    // set 3 was still played to its end
    EXPECT_EQ(r.state["profile"]["challengeInfos"]["challenge_1"]["clearedStageLevel"], 15);
    EXPECT_EQ(r.state["uiMode"], 0);
}

}  // namespace
