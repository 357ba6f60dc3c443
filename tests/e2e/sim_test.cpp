/*
 * These tests run the sim as a program of its own and judge it from outside. Each one passes
 * RunSim command-line options and a text of one JSON command per line, then checks the exit code,
 * the stderr text and the list of responses. Responses are matched to commands by position, so a
 * command added in the middle of a script shifts the indexes after it. State that must outlast a
 * run, or be broken before one, lives in a TempDir, which keeps the source assets and other tests
 * untouched.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

using testing_support::RunSim;
using testing_support::TempDir;

namespace {

// With exceptions switched off, a missing or broken file gives a discarded value instead of a
// throw; contains() is false on it, so the caller's ASSERT_TRUE reports the failure.
nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(Sim, AnswersEveryLineInOrderAndSavesAtQuit) {
    TempDir dir;
    const auto run = RunSim({"--data-dir", dir.path().string()},
                            "{\"cmd\":\"step\",\"frames\":60}\n{\"cmd\":\"state\"}\nnot json\n{\"cmd\":\"quit\"}\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // Four lines in, four answers out: the line that is not JSON gets its own answer too, or the
    // quit would not be found at index 3.
    ASSERT_EQ(run.responses.size(), 4u) << run.stderrText;
    // The whole object is compared, so an extra field in a step's answer fails here. 60 frames of
    // 1/60 s make the time 1.0.
    EXPECT_EQ(run.responses[0], (nlohmann::json{{"ok", true}, {"frame", 60}, {"time", 1.0}}));
    EXPECT_EQ(run.responses[1]["ok"], true);
    EXPECT_EQ(run.responses[1]["frame"], 60);
    EXPECT_EQ(run.responses[2]["ok"], false);
    EXPECT_TRUE(run.responses[2]["error"].is_string());
    EXPECT_EQ(run.responses[3]["ok"], true);
    const auto prefs = ReadJson(dir.path() / "prefs.json");
    ASSERT_TRUE(prefs.contains("InAppSettings")) << prefs.dump();
    // The settings are stored as JSON text inside a JSON string, hence the second parse.
    EXPECT_EQ(nlohmann::json::parse(prefs["InAppSettings"].get<std::string>()),
              (nlohmann::json{{"isOffBGM", false}, {"isOffSFX", false}}));
}

TEST(Sim, BadRequestsGetErrorsAndTheRunGoesOn) {
    const char* bad[] = {
        R"({"cmd":"nope"})",
        R"({"frames":3})",
        R"([1,2])",
        R"({"cmd":"step","frames":-1})",
        R"({"cmd":"step","frames":"ten"})",
        R"({"cmd":"step","seconds":-0.5})",
        R"({"cmd":"step","seconds":1e300})",
        R"({"cmd":"step","frames":2.5})",
        R"({"cmd":"key","key":"home"})",
        R"({"cmd":"key"})",
    };
    std::string input;
    for (const char* line : bad) input += std::string(line) + "\n";
    // Two good commands close the script. There is no quit: the end of the input must also end the
    // run with exit code 0.
    input += "{\"cmd\":\"step\",\"seconds\":0.5}\n{\"cmd\":\"key\",\"key\":\"back\"}\n";
    const auto run = RunSim({}, input);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), std::size(bad) + 2);
    for (size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(run.responses[i]["ok"], false) << bad[i];
        EXPECT_TRUE(run.responses[i]["error"].is_string()) << bad[i];
    }
    // Half a second is 30 frames. Counting from 0, this also shows that none of the ten bad
    // requests ran a frame.
    EXPECT_EQ(run.responses[std::size(bad)]["frame"], 30);
    EXPECT_EQ(run.responses.back()["frame"], 31);  // the back key's frame ran
}

TEST(Sim, SameSeedSameAnswers) {
    const std::string input = "{\"cmd\":\"step\",\"frames\":120}\n{\"cmd\":\"state\"}\n";
    const auto a = RunSim({"--seed", "7"}, input);
    const auto b = RunSim({"--seed", "7"}, input);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    EXPECT_EQ(a.responses, b.responses);
}

TEST(Sim, BadOptionsAndBrokenDataStopWithAMessage) {
    TempDir dir;
    // The input is empty here and in the next run, so the failure can only come from the option
    // itself.
    const auto badOption = RunSim({"--game-setting", "NoSuchField=3"}, "");
    EXPECT_NE(badOption.exitCode, 0);
    EXPECT_NE(badOption.stderrText.find("NoSuchField"), std::string::npos) << badOption.stderrText;

    // a data directory that is a file cannot hold the preferences
    { std::ofstream(dir.path() / "file") << "x"; }
    const auto badDir = RunSim({"--data-dir", (dir.path() / "file").string()}, "");
    EXPECT_EQ(badDir.exitCode, 1);
    EXPECT_NE(badDir.stderrText.find("file"), std::string::npos) << badDir.stderrText;

    // designer data that does not parse stops the start-up, naming the file
    const auto assets = dir.path() / "assets";
    // The assets are copied because the next step breaks one of them.
    std::filesystem::copy(testing_support::SourceAssets(), assets, std::filesystem::copy_options::recursive);
    { std::ofstream(assets / "BossData" / "BossDataCollection.json") << "{broken"; }
    const auto badData = RunSim({"--assets", assets.string()}, "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(badData.exitCode, 1);
    // Even the quit goes unanswered: the data is refused before any command gets a response.
    EXPECT_TRUE(badData.responses.empty());
    EXPECT_NE(badData.stderrText.find("BossData/BossDataCollection.json: not valid JSON"), std::string::npos)
        << badData.stderrText;
}

TEST(Sim, ADamagedPreferencesFileIsKeptAside) {
    TempDir dir;
    { std::ofstream(dir.path() / "prefs.json") << "{ not json"; }
    const auto run = RunSim({"--data-dir", dir.path().string()}, "{\"cmd\":\"quit\"}\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("prefs.json"), std::string::npos);
    bool kept = false;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        // rfind with position 0 tests for a prefix; what follows "damaged-" in the name is left
        // open.
        if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) {
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // The kept copy must hold the damaged text byte for byte, so a player's data could
            // still be recovered from it.
            kept = text == "{ not json";
        }
    }
    EXPECT_TRUE(kept);
}

}  // namespace
