// A start and quit without play leaves the stored preferences as they were:
// start-up sets the stored best score again and the teardown saves the
// profile and settings, but nothing has changed, so nothing is written.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StartUp, AStartAndQuitWithoutPlayWritesNothing) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "prefs.json";
    // The first start of a new data directory writes the player's first profile
    // (its first frames run the sign-in, which gives the first projectile).
    auto first = testing_support::RunSim({"--data-dir", dir.path().string()},
                                         "{\"cmd\":\"step\",\"frames\":30}\n{\"cmd\":\"quit\"}\n");
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    ASSERT_TRUE(fs::exists(file));
    // A stored best score, as a finished game leaves it.
    {
        nlohmann::json prefs = nlohmann::json::parse(ReadFile(file));
        prefs["MAX_SCORE"] = 120;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << prefs.dump(2) << "\n";
    }
    const std::string before = ReadFile(file);
    const auto past = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, past);
    for (const char* input : {"{\"cmd\":\"quit\"}\n", "{\"cmd\":\"step\",\"frames\":30}\n{\"cmd\":\"state\"}\n", ""}) {
        auto run = testing_support::RunSim({"--data-dir", dir.path().string()}, input);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_EQ(fs::last_write_time(file), past) << "after input: " << input;
        EXPECT_EQ(ReadFile(file), before) << "after input: " << input;
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp"));
    }
}

}  // namespace
