// The start of a sim: a folder of assets checked in full and found clean is
// remembered, so that the next start on the same files skips the full check;
// an edit since is checked again, and a folder with a problem is never remembered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::RunSim;
using testing_support::SimRun;
using testing_support::TempDir;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> RecordLines(const fs::path& cache) {
    std::vector<std::string> lines;
    std::ifstream in(cache / "quorvane" / "checked-assets");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The cache folder of the sims this test starts.
struct CacheHome {
    TempDir dir;
    std::string previous;
    bool had = false;
    CacheHome() {
        if (const char* v = std::getenv("XDG_CACHE_HOME")) had = true, previous = v;
        setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    }
    ~CacheHome() {
        if (had) setenv("XDG_CACHE_HOME", previous.c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
    }
};

TEST(SimStartup, ACleanCheckIsRememberedAndAnEditIsCheckedAgain) {
    CacheHome cache;
    TempDir dir;
    const fs::path assets = dir.path() / "assets";
    fs::copy(testing_support::SourceAssets(), assets, fs::copy_options::recursive);
    const std::string quit = "{\"cmd\":\"quit\"}\n";

    const SimRun first = RunSim({"--assets", assets.string()}, quit);
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    ASSERT_EQ(RecordLines(cache.dir.path()).size(), 1u);

    // A fault only the full check finds (the game would load it and fail in play).
    const fs::path bossData = assets / "BossData" / "BossDataCollection.json";
    const std::string original = ReadFile(bossData);
    json collection = json::parse(original);
    for (auto& d : collection["datas"])
        if (d["stage"] == 6) d["res"].erase("monsterDatas");
    std::ofstream(bossData) << collection.dump(2);
    const SimRun damaged = RunSim({"--assets", assets.string()}, quit);
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.stderrText.find(".res.monsterDatas: a Boss stage needs a monster entry"), std::string::npos)
        << damaged.stderrText;
    EXPECT_EQ(RecordLines(cache.dir.path()).size(), 1u) << "a folder with a problem is not remembered";

    // Mended (a new modification time): checked again, clean, remembered beside the first.
    std::ofstream(bossData, std::ios::binary) << original;
    const SimRun mended = RunSim({"--assets", assets.string()}, quit);
    EXPECT_EQ(mended.exitCode, 0) << mended.stderrText;
    const std::vector<std::string> lines = RecordLines(cache.dir.path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0], lines[1]);

    // The same files once more: nothing new to remember.
    const SimRun again = RunSim({"--assets", assets.string()}, quit);
    EXPECT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(RecordLines(cache.dir.path()), lines);
}

}  // namespace
