// The game starts only on settings it can play, as they are in force after the
// run's --game-setting overrides: each class the boss-stage class draw can give
// needs a boss-stage boss of that class, and experience and rewards stay
// within their designed maximum.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/core/GameTypes.h"
#include "game/data/DataManager.h"
#include "game/root/GameApp.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;
using nlohmann::json;

namespace {

// The parser throws on malformed or empty input, so a missing file ends the caller with an
// exception and not with a null value.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The altered data is prepared once for the suite and shared through s_dir. The test reads it as
// its assets and gives every run a data directory of its own.
class SettingsInForce : public testing::Test {
protected:
    // A copy of the packaged data without Legend boss-stage bosses, whose record
    // draws no Legend boss (so check-assets passes it).
    static void SetUpTestSuite() {
        s_dir = std::make_unique<testing_support::TempDir>();
        const auto root = s_dir->path() / "assets";
        std::filesystem::copy(testing_support::SourceAssets(), root, std::filesystem::copy_options::recursive);
        std::set<std::string> legends;
        {
            // The game is started once on the still complete copy to learn which bosses count as
            // Legend, so the test does not repeat that rule or a list of keys.
            engine::HeadlessPlatform platform;
            testing_support::TempDir data;
            GameApp app(platform);
            GameAppOptions options;
            options.assets = root;
            options.dataDir = data.path();
            std::string error;
            ASSERT_TRUE(app.Start(options, &error)) << error;
            const auto& byClass = DataManager::Instance()->AllStageBossTemplateKeyByClass();
            ASSERT_TRUE(byClass.count(EClass::Legend));
            // The keys are copied into legends while the game runs, since byClass refers to data
            // owned by the DataManager singleton.
            legends.insert(byClass.at(EClass::Legend).begin(), byClass.at(EClass::Legend).end());
            app.Stop();
        }
        const auto looks = root / "TemplateCollection_Boss_BossStage.json";
        json collection = ReadJson(looks), kept = json::array();
        // Keeps the entries whose key is not a Legend one, in their order, so the Normal and Rare
        // bosses stay available.
        for (const json& entry : collection["datas"])
            if (!legends.count(entry["key"].get<std::string>())) kept.push_back(entry);
        collection["datas"] = kept;
        std::ofstream(looks) << collection.dump(2);
        json settings = ReadJson(root / "GameSettings.json");
        // With no Legend boss left, the record must not draw one; otherwise the unchanged case
        // would be refused too.
        settings["legendPerc100"] = 0;
        std::ofstream(root / "GameSettings.json") << settings.dump(2);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static std::filesystem::path Assets() { return s_dir->path() / "assets"; }
    static inline std::unique_ptr<testing_support::TempDir> s_dir;
};

TEST_F(SettingsInForce, TheRunStartsOnlyOnSettingsItCanPlay) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> overrides;
        std::vector<std::string> refusal;  // fragments of the message; empty: the game starts
    };
    // The rare and legend shares are percentages and Normal takes the rest: 90 + 10 leaves nothing
    // for Normal, yet it is the Legend share that is refused, and 100 Rare alone starts. The
    // limits are tried at the edge: 1000000 passes, 1000001 does not, and 2147483647 fits an int
    // but is still too much.
    const Case cases[] = {
        {"the record as packaged", {}, {}},
        {"a Legend chance with no Legend boss",
         {{"legendPerc100", "10"}},
         {"no boss of class Legend", "GameSettings.json with --game-setting legendPerc100=10: legendPerc100"}},
        {"every draw Rare or Legend",
         {{"rarePerc100", "90"}, {"legendPerc100", "10"}},
         {"no boss of class Legend", "--game-setting rarePerc100=90, legendPerc100=10"}},
        {"every draw Rare", {{"rarePerc100", "100"}}, {}},
        {"the most experience a boss clear may give", {{"BossClearExp", "1000000"}}, {}},
        {"experience past the maximum", {{"BossClearExp", "2147483647"}}, {"BossClearExp", "from 0 to 1000000"}},
        {"a reward past the maximum", {{"TimeRewardAmount", "1000001"}}, {"TimeRewardAmount", "from 0 to 1000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Platform, data directory and app are new for each case, so no profile or override
        // carries over from the one before.
        engine::HeadlessPlatform platform;
        testing_support::TempDir data;
        GameApp app(platform);
        GameAppOptions options;
        options.assets = Assets();
        options.dataDir = data.path();
        options.gameSettings = c.overrides;
        std::string error;
        const bool started = app.Start(options, &error);
        // An empty refusal list means the start must succeed; otherwise it must fail, and the
        // message must contain every fragment.
        EXPECT_EQ(started, c.refusal.empty()) << error;
        for (const std::string& fragment : c.refusal) EXPECT_NE(error.find(fragment), std::string::npos) << error;
        // Stopped inside the loop, so that the next case does not start while this game is still
        // running.
        if (started) app.Stop();
    }
}

}  // namespace
