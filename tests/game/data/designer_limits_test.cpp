// Designer data that would break or exhaust the game is refused, by
// check-assets and by the game's start alike, with a message naming the file
// and the member: counts the game turns into objects past their designed
// maximum, army keys that name no army, JSON assets that say not what they
// are, sprite keys nothing holds, sub-emitters that name themselves, picture
// headers that claim a huge picture, and texts that are numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/root/AssetChecker.h"
#include "game/root/GameApp.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using data_test::json;
namespace fs = std::filesystem;

namespace {

// Parsing throws on a missing or malformed file, so a case whose path has gone stale fails at once
// instead of testing nothing.
json ReadJson(const fs::path& p) { return json::parse(std::ifstream(p)); }
// Reads the whole document before the output stream opens the same path, because opening it for
// writing empties the file.
void Edit(const fs::path& p, const std::function<void(json&)>& fn) {
    json j = ReadJson(p);
    fn(j);
    // The stream is a temporary, closed at the end of this statement, so the edit is on disk
    // before the assets are opened.
    std::ofstream(p) << j.dump(1);
}

// The first 24 bytes of a PNG whose header claims `side` x `side` pixels (nothing follows).
void WritePngHeader(const fs::path& p, uint32_t side) {
    // The sixteen listed bytes run up to the end of the IHDR tag; the remaining eight start as
    // zero and take the width and the height.
    unsigned char b[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores both sizes with the highest byte first: 60000 is 0xEA60, so bytes 16 to 19 become
    // 00 00 EA 60, and bytes 20 to 23 the same.
    for (int i = 0; i < 4; ++i) b[16 + i] = b[20 + i] = static_cast<unsigned char>(side >> (24 - 8 * i));
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b), sizeof b);
}

// Owns a scratch directory that receives a copy of the shipped assets, so that a test can damage
// files freely while the source tree stays as it is.
class DesignerLimits : public testing_support::EngineFixture {
protected:
    fs::path At(const std::string& file) const { return copy.path() / file; }
    testing_support::TempDir copy;
};

// Each case damages one file in a fresh copy of the shipped assets, then expects the same message
// from two separate routes: the list of problems from AssetChecker and the error from
// GameApp::Start. The indices in the edits point into the shipped files, so reordering those files
// can move a fault to another member and break the expected path.
TEST_F(DesignerLimits, DataThatWouldBreakOrExhaustTheGameIsRefusedByTheCheckAndByTheStartNamingFileAndMember) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string expected;
    };
    // The faults are only stored here; each runs in the loop below, after the copy it edits has
    // been made.
    const Case cases[] = {
        {"a boss of a million hit points",
         [&] { Edit(At("BossData/BossDataCollection.json"), [](json& c) { c["datas"][0]["res"]["hp"] = 1000000; }); },
         "assets/BossData/BossDataCollection.json: datas[0].res.hp: expected a whole number from 0 to 999, not "
         "1000000"},
        {"a monster of a million hit points",
         [&] {
             Edit(At("BossData/BossDataCollection.json"),
                  [](json& c) { c["datas"][5]["res"]["monsterDatas"][0]["hp"] = 1000000; });
         },
         "assets/BossData/BossDataCollection.json: datas[5].res.monsterDatas[0].hp: expected a whole number from 0 to "
         "999"},
        {"100,000 army angles",
         [&] {
             Edit(At("Challenges/Challenge_1.json"), [](json& c) {
                 // One angle stands for one army, so this asks for 100000 of them where 36 is the
                 // most allowed.
                 c["stageSetDatas"][0]["stageDatas"][0]["bossData"]["armySpawnAngles"] =
                     json(std::vector<float>(100000, 10.f));
             });
         },
         "assets/Challenges/Challenge_1.json: stageSetDatas[0].stageDatas[0].bossData.armySpawnAngles: at most 36 "
         "angles "
         "(one army each), not 100000"},
        {"a challenge of 31 sets",
         [&] {
             // Appends a copy of the first set. The 31 in the message holds only while the shipped
             // challenge has exactly 30 sets.
             Edit(At("Challenges/Challenge_1.json"),
                  [](json& c) { c["stageSetDatas"].push_back(c["stageSetDatas"][0]); });
         },
         "assets/Challenges/Challenge_1.json: stageSetDatas: at most 30 sets (no later set is ever played), not 31"},
        {"a boss whose army key names nothing",
         [&] {
             // Component 1 of the root is the Boss_v2 that the message names; a component inserted
             // before it would shift this edit.
             Edit(At("Templates/Bosses/boss_1_1.json"),
                  [](json& t) { t["root"]["components"][1]["armyKey"] = "Army_nowhere"; });
         },
         "assets/Templates/Bosses/boss_1_1.json: boss_1_1.components[1] Boss_v2.armyKey: the army template "
         "\"Army_nowhere\" "
         "of \"boss_1_1\" is not in the catalogue"},
        {"a boss whose army key names a boss",
         [&] {
             // Unlike the case above, this key is in the catalogue, so finding the template is not
             // enough: its kind has to be checked too.
             Edit(At("Templates/Bosses/boss_1_1.json"),
                  [](json& t) { t["root"]["components"][1]["armyKey"] = "boss_1_2"; });
         },
         "assets/Templates/Bosses/boss_1_1.json: boss_1_1.components[1] Boss_v2.armyKey: the template \"boss_1_2\" of "
         "\"boss_1_1\" is no army"},
        {"a localization table without its kind",
         [&] { Edit(At("Localization/ko.json"), [](json& t) { t.erase("kind"); }); },
         "assets/Localization/ko.json: kind: a JSON asset names what it is"},
        {"a challenge without its kind",
         [&] { Edit(At("Challenges/Challenge_2.json"), [](json& t) { t.erase("kind"); }); },
         "assets/Challenges/Challenge_2.json: kind: a JSON asset names what it is"},
        {"a sprite key nothing holds",
         [&] {
             Edit(At("Templates/Bosses/boss_1_1.json"),
                  [](json& t) { t["root"]["children"][0]["children"][1]["components"][0]["sprite"] = "boss_nowhere"; });
         },
         "assets/Templates/Bosses/boss_1_1.json: boss_1_1/Root/Body SpriteRenderer.sprite: no sprite \"boss_nowhere\" "
         "in any "
         "SpriteCollection"},
        {"a sub-emitter naming its own emitter",
         [&] {
             // The braces make a list of one name, which is why the message points at
             // subEmittersDeath[0].
             Edit(At("Templates/Effects/Fx_Die.json"),
                  [](json& t) { t["root"]["children"][0]["components"][0]["subEmittersDeath"] = {"Particles"}; });
         },
         "assets/Templates/Effects/Fx_Die.json: Fx_Die/Particles ParticleSystem.subEmittersDeath[0]: \"Particles\" is "
         "the "
         "emitter itself"},
        {"an emitter of a billion particles",
         [&] {
             Edit(At("Templates/Effects/Fx_Die.json"),
                  [](json& t) { t["root"]["children"][0]["components"][0]["main"]["maxParticles"] = 1000000000; });
         },
         "assets/Templates/Effects/Fx_Die.json: Fx_Die/Particles ParticleSystem.main.maxParticles: at most 1000 "
         "particles an "
         "emitter, not 1000000000"},
        {"a picture whose header claims 60000 x 60000", [&] { WritePngHeader(At("Sprites/Fx/spark.png"), 60000); },
         "image: assets/Sprites/Fx/spark.png is a PNG of 60000 x 60000 pixels; a picture is at most 4096 pixels a "
         "side"},
        {"a text that is a number",
         [&] { Edit(At("Localization/en.json"), [](json& t) { t["terms"]["UI/Start"] = 5; }); },
         "assets/Localization/en.json: term \"UI/Start\" must be a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over from the shipped assets, so the fault of an earlier case cannot cause, or
        // hide, the message expected now.
        fs::remove_all(copy.path());
        fs::copy(testing_support::SourceAssets(), copy.path(), fs::copy_options::recursive);
        c.fault();
        // Looks for a part of the text, so an expected message may stop early, as the monster's
        // does before the refused value.
        auto names = [&](const std::string& text) { return text.find(c.expected) != std::string::npos; };

        // Opened only after the fault is written, so the check reads the damaged files.
        OpenAssets(copy.path());
        const AssetChecker::Report report = AssetChecker::Check(engine->resources());
        std::string all;
        for (const auto& p : report.problems) all += p + "\n";
        // One matching problem is enough, since a fault may lead to further ones; on failure the
        // whole list is printed.
        EXPECT_TRUE(std::any_of(report.problems.begin(), report.problems.end(), names)) << all;

        // Declared before the app that is built on it, so it is destroyed after the app.
        engine::HeadlessPlatform platform;
        // A new data directory for each case keeps anything an earlier start wrote out of this
        // one.
        testing_support::TempDir data;
        GameApp app(platform);
        GameAppOptions options;
        options.assets = copy.path();
        options.dataDir = data.path();
        options.language = "en";
        std::string error;
        EXPECT_FALSE(app.Start(options, &error)) << "the game started on it";
        EXPECT_TRUE(names(error)) << error;
    }
}

}  // namespace
