/*
 * Checks the asset checker from two sides. The first test starts the built program as a child
 * process and reads its exit code and standard output, once on the source assets and once on a
 * copy with a duplicate sprite key. The second calls AssetChecker::Check inside the test process,
 * over a table of faults. Faults are written into the fixture's temporary copy, so the source
 * assets stay as they are. A fault has to be on disk before the assets are opened or the program
 * is started, because both work from the files.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/root/AssetChecker.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using data_test::json;
namespace fs = std::filesystem;

namespace {

// Stands in for the boss component that names the monster of a normal-stage look.
struct TestBossLook : engine::Component {
    // The field must be called monsterKey in the JSON as well: setMonster writes it under that
    // name, and the checker's message asks for a component with a monsterKey.
    std::string monsterKey;
    void VisitFields(engine::Fields& f) override { f("monsterKey", monsterKey); }
};
// Registration lets a template file name this type as "TestBossLook". It also switches on the rule
// that each normal-stage look names a monster, so the fault table has to give all three looks one.
ENGINE_REGISTER_COMPONENT(TestBossLook);

// A missing or malformed file makes json::parse throw, which fails the test at once instead of
// carrying on with an empty document.
json ReadJson(const fs::path& p) { return json::parse(std::ifstream(p)); }
// The temporary stream is flushed and closed at the end of the statement, so the next reader sees
// the whole file. It creates no folders: the parent must already be in the copy.
void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(2); }
// Reads, changes and rewrites one file. The callback gets the document by reference and changes it
// in place, so the rest of the packaged content is kept.
void Edit(const fs::path& p, const std::function<void(json&)>& fn) {
    json j = ReadJson(p);
    fn(j);
    WriteJson(p, j);
}

struct CheckRun {
    // Stays -1 if the program could not be started or did not exit normally, which no expected
    // code of 0 or 1 can match.
    int exitCode = -1;
    std::vector<std::string> lines;
};

// Runs check-assets on the folder and collects its standard output. The log on stderr is dropped
// so that the line counts cover the report alone, and the quotes keep a path with spaces as one
// argument.
CheckRun RunChecker(const fs::path& assets) {
    CheckRun run;
    const std::string command = std::string(QV_BINARY) + " check-assets --assets '" + assets.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string line;
    // The character is held in an int because EOF must stay distinct from a byte of value 255.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        // A moved-from string has no promised content, so it is cleared before the next line is
        // gathered. A line is stored when its newline arrives.
        if (c == '\n') run.lines.push_back(std::move(line)), line.clear();
        else line.push_back(static_cast<char>(c));
    }
    // pclose waits for the child and returns a wait status, not the exit code. WEXITSTATUS means
    // something only after WIFEXITED; a child ended by a signal gives -1.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A copy of the packaged assets, for one fault at a time.
class CheckerTest : public testing_support::EngineFixture {
protected:
    // The engine fixture is set up first. The recursive copy has no overwrite option, so it needs
    // a target without files of the same names.
    void SetUp() override {
        EngineFixture::SetUp();
        fs::copy(testing_support::SourceAssets(), copy.path(), fs::copy_options::recursive);
    }
    fs::path At(const std::string& file) const { return copy.path() / file; }

    testing_support::TempDir copy;
};

TEST_F(CheckerTest, PackagedAssetsPassAndADuplicateSpriteKeyFailsByName) {
    const CheckRun clean = RunChecker(testing_support::SourceAssets());
    ASSERT_FALSE(clean.lines.empty());
    EXPECT_EQ(clean.exitCode, 0) << clean.lines.front();
    // With no problems the summary is the sole line of output, so streaming the front line on
    // failure shows the first problem.
    EXPECT_EQ(clean.lines.size(), 1u) << clean.lines.front();
    const json summary = json::parse(clean.lines.back());
    EXPECT_EQ(summary["items"], 73);
    EXPECT_EQ(summary["bosses"], 56);
    EXPECT_EQ(summary["errors"], 0);
    // Templates and challenge sets have lower bounds, so adding assets does not break the test,
    // while the item and boss counts are exact.
    EXPECT_GE(summary["templates"].get<int>(), 73);
    EXPECT_GE(summary["challengeSets"].size(), 1u);

    // PROJ_7 is already in SpriteCollection_Items.json. The new file's name sorts after that one,
    // and the expected line blames the new file and names the older one as holder.
    WriteJson(At("Collections/SpriteCollection_Zextra.json"),
              {{"kind", "SpriteCollection"}, {"datas", {{{"key", "PROJ_7"}, {"sprite", "Sprites/Fx/spark"}}}}});
    const CheckRun dupRun = RunChecker(copy.path());
    EXPECT_EQ(dupRun.exitCode, 1);
    ASSERT_EQ(dupRun.lines.size(), 2u);
    EXPECT_EQ(dupRun.lines[0],
              "assets/Collections/SpriteCollection_Zextra.json: the sprite key \"PROJ_7\" is already registered by "
              "assets/Collections/SpriteCollection_Items.json");
    EXPECT_EQ(json::parse(dupRun.lines[1])["errors"], 1);
}

TEST_F(CheckerTest, EachBrokenCrossReferenceIsOneNamedProblem) {
    // The normal-stage looks are written here with a stand-in component that
    // names their monster; with such a component type, every look must carry one.
    auto setMonster = [this](const std::string& look, const std::string& monster) {
        json components = json::array({{{"type", "SpriteRenderer"}, {"sprite", look}}});
        // An empty monster name leaves the component out altogether, which is how the "look
        // without monster" case is made.
        if (!monster.empty()) components.push_back({{"type", "TestBossLook"}, {"monsterKey", monster}});
        WriteJson(At("Templates/Bosses/" + look + ".json"),
                  {{"kind", "Template"}, {"root", {{"name", look}, {"components", components}}}});
    };
    // A scene of one object with the given label.
    auto caption = [this](const json& label) {
        WriteJson(At("scenes/ZCaption.json"),
                  {{"kind", "Template"}, {"root", {{"name", "caption"}, {"components", json::array({label})}}}});
    };
    // The expected text is searched for as a part of the first problem, so a case may leave out
    // the file path, as the first one does. The problem count must match exactly, so a fault with
    // side effects fails.
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string expected;
        size_t problems = 1;  // the expected line first
    } cases[] = {
        {"look names a missing monster", [&] { setMonster("boss_normal_2", "monster_missing"); },
         ": the monster template \"monster_missing\" of the look \"boss_normal_2\" is not in the catalogue"},
        {"look without monster", [&] { setMonster("boss_normal_2", ""); },
         "assets/Templates/Bosses/boss_normal_2.json: boss_normal_2.components: the normal-stage look "
         "\"boss_normal_2\" has no "
         "component with a monsterKey"},
        {"boss challenge stage without monster entry",
         [&] {
             Edit(At("Challenges/Challenge_1.json"),
                  [](json& c) { c["stageSetDatas"][0]["stageDatas"][4]["bossData"].erase("monsterDatas"); });
         },
         "assets/Challenges/Challenge_1.json: stageSetDatas[0].stageDatas[4].bossData.monsterDatas: a Boss stage needs "
         "a "
         "monster entry"},
        {"challenge boss look missing",
         [&] {
             Edit(At("Challenges/Challenge_1.json"),
                  [](json& c) { c["stageSetDatas"][1]["stageDatas"][0]["bossTemplateKey"] = "boss_nowhere"; });
         },
         "assets/Challenges/Challenge_1.json: stageSetDatas[1].stageDatas[0].bossTemplateKey: the template "
         "\"boss_nowhere\" is "
         "not in the catalogue"},
        {"sequence without length",
         [&] {
             Edit(At("BossData/BossDataCollection.json"), [](json& c) {
                 // The only curve key is at time 0, so the pattern, and with it the whole
                 // sequence, has length 0.
                 c["datas"][1]["res"]["patternSequenceData"] = {
                     {"sequence", {{{"speedCurve", {{{"time", 0}, {"value", 1}}}}}}}};
             });
         },
         "assets/BossData/BossDataCollection.json: datas[1].res.patternSequenceData: no pattern of the sequence has a "
         "length "
         "above 0"},
        {"no bonus data at the floor",
         [&] {
             Edit(At("BossData/BossDataCollection.json"), [](json& c) {
                 auto& d = c["datas"];
                 // Erasing moves the next entry into slot i, so i steps back to look at that slot
                 // again. At i = 0 the unsigned index wraps round and ++i brings it back to 0.
                 for (size_t i = 0; i < d.size(); ++i)
                     if (d[i]["stage"] == 3) d.erase(i--);
             });
         },
         "assets/BossData/BossDataCollection.json: datas: no entry with stage 3 (the first bonus stage; every later "
         "bonus "
         "stage falls back to it)"},
        {"class draw without a Legend boss",
         [&] {
             // Both keys have to go: boss_1_4 and boss_1_15 unlock the Legend items PROJ_BOSS_4
             // and PROJ_BOSS_15, and one left over would still satisfy the draw.
             Edit(At("TemplateCollection_Boss_BossStage.json"), [](json& c) {
                 auto& d = c["datas"];
                 for (size_t i = 0; i < d.size(); ++i)  // the Legend bosses of the boss table
                     if (d[i]["key"] == "boss_1_4" || d[i]["key"] == "boss_1_15") d.erase(i--);
             });
         },
         "assets/TemplateCollection_Boss_BossStage.json: datas: no boss of class Legend, which the class draw can give "
         "(assets/GameSettings.json: legendPerc100)"},
        {"boss-stage look that unlocks no item",
         [&] {
             // The look is moved, not copied: it leaves this collection before it joins the
             // boss-stage one, so that the key is not in both and the unlocked item stays the only
             // problem.
             Edit(At("Collections/TemplateCollection_Bosses.json"), [](json& c) {
                 auto& d = c["datas"];
                 for (size_t i = 0; i < d.size(); ++i)
                     if (d[i]["key"] == "boss_2_1") d.erase(i--);
             });
             Edit(At("TemplateCollection_Boss_BossStage.json"), [](json& c) {
                 c["datas"].push_back({{"key", "boss_2_1"}, {"value", "Templates/Bosses/boss_2_1"}});
             });
         },
         "assets/TemplateCollection_Boss_BossStage.json: datas: the boss look \"boss_2_1\" unlocks no item in the "
         "game's "
         "boss table, so the class draw of boss stages never picks it"},
        {"boss-stage look outside the boss table",
         [&] {
             // The key is one past the last boss_1_ entry of the boss table, but its template is
             // that of boss_1_16, which exists. Only the table lookup can fail.
             Edit(At("TemplateCollection_Boss_BossStage.json"), [](json& c) {
                 c["datas"].push_back({{"key", "boss_1_17"}, {"value", "Templates/Bosses/boss_1_16"}});
             });
         },
         "assets/TemplateCollection_Boss_BossStage.json: datas: the boss look \"boss_1_17\" is not in the game's boss "
         "table, so it unlocks no item and the class draw of boss stages never picks it"},
        {"item without sprite",
         [&] {
             // Relies on PROJ_LMT_1 being the last entry of the packaged collection; an entry
             // added after it would change which sprite goes missing.
             Edit(At("Collections/SpriteCollection_Items.json"),
                  [](json& c) { c["datas"].erase(c["datas"].size() - 1); });
         },
         "item table: PROJ_LMT_1: no sprite \"PROJ_LMT_1\" in any SpriteCollection",
         2},  // and the item's projectile template, which draws that sprite
        {"sprite set member the catalogue lacks",
         [&] {
             WriteJson(At("SpriteSets/Default.json"), {{"kind", "SpriteSet"}, {"sprites", {"Coin", "Coin_Nowhere"}}});
         },
         "assets/SpriteSets/Default.json: sprites[1]: no sprite \"Coin_Nowhere\" in any SpriteCollection"},
        {"no default sprite set", [&] { fs::remove(At("SpriteSets/Default.json")); },
         "assets/SpriteSets/Default.json: no such SpriteSet; labels that name no sprite set show their <sprite=N> from "
         "it"},
        {"label's inline sprite beyond the default set",
         [&] {
             // Sprite numbers count from 0, so a set with one sprite offers only <sprite=0>, and 1
             // is the first number beyond it.
             caption({{"type", "Label"}, {"text", "+<size=120%><sprite=1></size>"}});
         },
         "assets/scenes/ZCaption.json: caption Label.text: <sprite=1> is beyond the sprite set \"SpriteSets/Default\", "
         "which "
         "has 1 sprite(s)"},
        {"label naming a sprite set the data lacks",
         [&] {
             caption({{"type", "Label"}, {"text", "<sprite=0>"}, {"spriteSet", "SpriteSets/Icons"}});
         },
         "assets/scenes/ZCaption.json: caption Label.spriteSet: no sprite set named \"SpriteSets/Icons\""},
        {"audio collection holding a picture",
         [&] {
             Edit(At("AudioClipCollection/AudioClipCollection_Sfx.json"),
                  [](json& c) { c["datas"][0]["res"] = "Sprites/Fx/spark"; });
         },
         "assets/AudioClipCollection/AudioClipCollection_Sfx.json: the audio key \"Btn_Click_1\" holds "
         "assets/Sprites/Fx/spark.png, which is a Sprite, not an audio clip"},
    };
    // Each case starts from a fresh copy, so faults cannot add up. The fault runs after the looks
    // get their monster because two cases rewrite boss_normal_2, and the assets are opened last so
    // that the broken files are what is read.
    for (const auto& c : cases) {
        fs::remove_all(copy.path());
        fs::copy(testing_support::SourceAssets(), copy.path(), fs::copy_options::recursive);
        for (const char* look : {"boss_normal_1", "boss_normal_2", "boss_normal_3"}) setMonster(look, "monster_1");
        c.fault();
        OpenAssets(copy.path());
        const AssetChecker::Report report = AssetChecker::Check(engine->resources());
        // Has to be an ASSERT, since problems[0] is read right after it; a wrong count therefore
        // ends the test and the remaining cases do not run.
        ASSERT_EQ(report.problems.size(), c.problems)
            << c.what << ": " << (report.problems.empty() ? "(none)" : report.problems[0]);
        EXPECT_NE(report.problems[0].find(c.expected), std::string::npos) << c.what << ": " << report.problems[0];
        EXPECT_EQ(report.summary["errors"], c.problems);
    }
}

}  // namespace
