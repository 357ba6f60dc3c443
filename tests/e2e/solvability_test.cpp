// Every designed classic stage can be cleared: the built-in player starts a
// classic game from a fresh profile (tutorials done) and must clear stages 1
// to 60 with seed 1 without losing once; past stage 60 it loses on purpose, so
// the game ends on stage 61. A stage it cannot clear is named.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using nlohmann::json;

// The player clears stages 1 to 60 from the given profile (a set_profile value)
// and loses on purpose on stage 61.
void ExpectEveryDesignedStageCleared(const std::string& profile) {
    constexpr int kLastDesigned = 60;
    std::string input = R"({"cmd":"set_profile","profile":)" + profile + "}\n" +
                        R"({"cmd":"autoplay","on":true,"maxStage":60})"
                        "\n";
    // Far more game time than 60 stages take (about 4 minutes of play).
    for (int i = 0; i < 60; ++i)
        input += R"({"cmd":"step","seconds":30})"
                 "\n";
    input += R"({"cmd":"state"})"
             "\n";
    const auto run = testing_support::RunSim({"--seed", "1"}, input);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_FALSE(run.responses.empty());
    const json& state = run.responses.back();
    ASSERT_TRUE(state.contains("autoplay")) << state.dump();
    const json& autoplay = state["autoplay"];
    ASSERT_TRUE(autoplay["finished"].get<bool>())
        << "the game did not end; it stands on stage " << state["game"]["StageLevel"];
    for (const json& stage : autoplay["stages"]) {
        const int level = stage["stage"].get<int>();
        if (level <= kLastDesigned) {
            EXPECT_TRUE(stage["cleared"].get<bool>())
                << "stage " << level << " was not cleared (" << stage["shots"] << " shots)";
        }
    }
    EXPECT_EQ(state["game"]["gameOverCount"], 1) << "lost more than once";
    EXPECT_EQ(state["game"]["StageLevel"], kLastDesigned + 1);
}

TEST(Solvability, TheBuiltInPlayerClearsEveryDesignedClassicStage) {
    ExpectEveryDesignedStageCleared(R"({"TutorialFlag":15})");
}

// At level 10 every level effect is on: gold armies appear, shots fly faster,
// a lost shot may be forgiven. A gold army struck gives way to a normal army,
// which the player must wait for before it fires again.
TEST(Solvability, WithEveryLevelEffectOnThePlayerStillClearsEveryDesignedStage) {
    ExpectEveryDesignedStageCleared(R"({"TutorialFlag":15,"Level":10})");
}

constexpr int kLastDesignedStage = 60;

// The same from a profile that has never played: the player also goes through
// the tutorials, which must not cost it a stage.
TEST(Solvability, FromANewProfileThePlayerAlsoClearsTheTutorialsAndEveryDesignedStage) {
    testing_support::TempDir dir;
    std::string input = "{\"cmd\":\"autoplay\",\"on\":true,\"maxStage\":" + std::to_string(kLastDesignedStage) + "}\n";
    for (int i = 0; i < 20; ++i) input += "{\"cmd\":\"step\",\"seconds\":60}\n";  // at most 20 minutes of play
    input += "{\"cmd\":\"state\"}\n{\"cmd\":\"quit\"}\n";
    const auto run = testing_support::RunSim({"--seed", "1", "--data-dir", dir.path().string()}, input);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_GE(run.responses.size(), 23u) << run.stderrText;
    const nlohmann::json& state = run.responses[21];
    ASSERT_TRUE(state.contains("autoplay")) << state.dump();
    const nlohmann::json& autoplay = state["autoplay"];

    int cleared = 0;
    for (const auto& s : autoplay["stages"]) {
        const int stage = s["stage"].get<int>();
        if (stage > kLastDesignedStage) break;
        ASSERT_EQ(stage, cleared + 1) << "stage " << cleared + 1 << " was never played";
        ASSERT_TRUE(s["cleared"].get<bool>()) << "the built-in player cannot clear stage " << stage << " ("
                                              << s["shots"] << " shots, " << s["seconds"] << " s)";
        ++cleared;
    }
    EXPECT_EQ(cleared, kLastDesignedStage) << "it stopped after stage " << cleared;
}

}  // namespace

// Past maxStage the player ends the game even on a stage whose only army never
// turns into the line of fire (seed 5, stage 8: one army on a swinging shield).
TEST(Solvability, PastMaxStageTheGameEndsEvenWhenNoArmyLinesUp) {
    std::string input = R"({"cmd":"set_profile","profile":{"TutorialFlag":15}})"
                        "\n"
                        R"({"cmd":"autoplay","on":true,"maxStage":7})"
                        "\n";
    for (int i = 0; i < 10; ++i)
        input += R"({"cmd":"step","seconds":30})"
                 "\n";
    input += R"({"cmd":"state"})"
             "\n";
    const auto run = testing_support::RunSim({"--seed", "5"}, input);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_FALSE(run.responses.empty());
    const json& state = run.responses.back();
    EXPECT_TRUE(state["autoplay"]["finished"].get<bool>())
        << "the game still stands on stage " << state["game"]["StageLevel"];
}
