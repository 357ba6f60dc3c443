/*
 * Builds the DataManager tables from small asset folders written on the spot and checks the fixed
 * item and boss tables, the grouping of looks and boss data, the random draws and the error
 * messages. Most tests go through the fixture's Build, which writes three collections, opens the
 * folder and calls Create on the shared manager. Files a test adds itself must be written before
 * Build, which opens the folder. Draws are tested by repeating them and comparing the set of
 * results, so both a forbidden key and one that never comes up are noticed.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "game/data/DataManager.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using data_test::json;

namespace {

// The smallest boss definition the tests need. The hp is the caller's marker for telling records
// apart; the angles are whole numbers here and are read back as floats.
json Def(int hp) { return {{"hp", hp}, {"armySpawnAngles", {0, 180}}}; }

class DataManagerTest : public testing_support::EngineFixture {
protected:
    // Writes the three inputs and creates the tables from them.
    bool Build(const std::vector<std::string>& bossStage, const std::vector<std::string>& normalStage,
               const std::vector<std::pair<std::string, int>>& bossData) {
        assets.Json("TemplateCollection_Boss_BossStage", data_test::InlineTemplateCollection(bossStage));
        assets.Json("TemplateCollection_Boss_NormalStage", data_test::InlineTemplateCollection(normalStage));
        json datas = json::array();
        // The hp is the stage plus one, so a record can be traced to its entry: "c9" at stage 9
        // gets hp 10, and stage 0 still gets 1.
        for (auto& [key, stage] : bossData) datas.push_back({{"key", key}, {"stage", stage}, {"res", Def(stage + 1)}});
        assets.Json("BossData/BossDataCollection", {{"kind", "BossDataCollection"}, {"datas", datas}});
        OpenAssets(assets.path());
        // A test may call Build several times, so problems of an earlier call are dropped and the
        // list describes the last Create alone.
        problems.clear();
        return dm.Create(engine->resources(), &problems);
    }
    // Gathers the distinct results of many draws, to be compared with the full set of allowed
    // keys. If two keys are equally likely, missing one would take 200 equal draws in a row, so
    // the comparison is steady without a fixed seed.
    std::set<std::string> Draws(const std::function<std::string()>& draw, int times = 200) {
        std::set<std::string> seen;
        for (int i = 0; i < times; ++i) seen.insert(draw());
        return seen;
    }

    data_test::AssetDir assets;
    DataManager dm;
    std::vector<std::string> problems;
};

TEST_F(DataManagerTest, ItemTableHoldsTheSeventyThreeItemsInOrderWithTheirClasses) {
    // Empty collections are valid input: Create succeeds, and the item table is complete without a
    // single entry from the assets.
    ASSERT_TRUE(Build({}, {}, {}));
    const auto keys = dm.ItemInfos().Keys();
    // The size is asserted before the fixed positions are read. The layout is 32 plain items at 0
    // to 31, 32 boss items at 32 to 63, and nine more from 64 on, 73 in all.
    ASSERT_EQ(keys.size(), 73u);
    EXPECT_EQ(keys[0], "PROJ_1");
    EXPECT_EQ(keys[31], "PROJ_32");
    EXPECT_EQ(keys[32], "PROJ_BOSS_1");
    EXPECT_EQ(keys[63], "PROJ_BOSS_32");
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 64, keys.end()),
              (std::vector<std::string>{"PROJ_CH_1", "PROJ_CH_1_2", "PROJ_CH_2", "PROJ_CH_2_2", "PROJ_CH_3",
                                        "PROJ_CH_3_2", "PROJ_CH_4", "PROJ_CH_4_2", "PROJ_LMT_1"}));
    std::map<EClass, int> perClass;
    for (const auto& [key, item] : dm.ItemInfos()) {
        EXPECT_EQ(key, item.Id);
        ++perClass[item.IClass];
    }
    // The three sums, 34, 23 and 16, add up to 73, so no item can carry a class outside these
    // three.
    EXPECT_EQ(perClass[EClass::Normal], 34);
    EXPECT_EQ(perClass[EClass::Rare], 19 + 4);
    EXPECT_EQ(perClass[EClass::Legend], 11 + 4 + 1);
    // Totals alone would not notice two items with swapped classes, so single items of each class
    // are checked by name as well.
    struct Case {
        const char* id;
        EClass c;
    } cases[] = {
        {"PROJ_1", EClass::Normal},       {"PROJ_2", EClass::Rare},        {"PROJ_3", EClass::Legend},
        {"PROJ_29", EClass::Rare},        {"PROJ_25", EClass::Legend},     {"PROJ_32", EClass::Normal},
        {"PROJ_BOSS_3", EClass::Normal},  {"PROJ_BOSS_4", EClass::Legend}, {"PROJ_BOSS_6", EClass::Rare},
        {"PROJ_BOSS_15", EClass::Legend}, {"PROJ_BOSS_16", EClass::Rare},  {"PROJ_CH_2", EClass::Rare},
        {"PROJ_CH_2_2", EClass::Legend},  {"PROJ_LMT_1", EClass::Legend},
    };
    for (const auto& c : cases) EXPECT_EQ(dm.ItemInfos().Find(c.id)->IClass, c.c) << c.id;
}

TEST_F(DataManagerTest, BossTableTiesBossesToTheItemsTheyUnlock) {
    // The capture has to exist before Build, because the table checks write their complaints while
    // Create runs. Made later, the two checks at the end would pass on an empty log.
    data_test::LogCapture log;
    ASSERT_TRUE(Build({}, {}, {}));
    EXPECT_EQ(dm.AllBossInfos().Count(), 56u);
    // An empty item stands for a boss that is in the table but unlocks nothing. That differs from
    // an unknown boss, for which Find returns null.
    struct Case {
        const char* boss;
        const char* item;
    } cases[] = {
        {"boss_2_1", ""},
        {"boss_2_4", ""},
        {"boss_1_1", "PROJ_BOSS_1"},
        {"boss_1_16", "PROJ_BOSS_16"},
        {"boss_ch_3_5", "PROJ_CH_3"},
        {"boss_ch_4_9", "PROJ_CH_4_2"},
        {"boss_ch_2_1", ""},
        {"boss_ch_4_8", ""},
    };
    for (const auto& c : cases) {
        const BossInfo* b = dm.AllBossInfos().Find(c.boss);
        ASSERT_NE(b, nullptr) << c.boss;
        EXPECT_EQ(b->id, c.boss);
        EXPECT_EQ(b->projectileID, c.item) << c.boss;
    }
    // These are one past the last entry of their series: boss_1_ ends at 16 and boss_ch_1_ at 9.
    EXPECT_EQ(dm.AllBossInfos().Find("boss_1_17"), nullptr);
    EXPECT_EQ(dm.AllBossInfos().Find("boss_ch_1_10"), nullptr);
    // The fixed tables agree with each other.
    EXPECT_FALSE(log.HasPart("miss matched"));
    EXPECT_FALSE(log.HasPart("ItemInfo not found"));
}

TEST_F(DataManagerTest, BossStageLooksAreGroupedByTheClassOfTheirItem) {
    data_test::LogCapture log;
    // The look without an item comes first, so the list check also shows that it keeps its place
    // although it belongs to no class.
    std::vector<std::string> looks = {"boss_2_1"};
    for (int n = 1; n <= 16; ++n) looks.push_back("boss_1_" + std::to_string(n));
    ASSERT_TRUE(Build(looks, {"n_a"}, {}));
    EXPECT_EQ(dm.BossStageBossTemplateKeys(), looks);
    // Cuts off the seven characters of "boss_1_", so "boss_1_12" becomes 12. "boss_2_1" would come
    // out as 1, so if it were filed under a class an extra 1 would break the exact comparison.
    auto numbers = [&](EClass c) {
        std::vector<int> out;
        for (const auto& k : dm.AllStageBossTemplateKeyByClass().at(c)) out.push_back(std::stoi(k.substr(7)));
        return out;
    };
    // Within a class the looks keep the order of the collection. The groups hold 9, 5 and 2 looks,
    // which accounts for all sixteen that unlock an item.
    EXPECT_EQ(numbers(EClass::Normal), (std::vector<int>{1, 3, 5, 7, 8, 9, 10, 12, 14}));
    EXPECT_EQ(numbers(EClass::Rare), (std::vector<int>{2, 6, 11, 13, 16}));
    EXPECT_EQ(numbers(EClass::Legend), (std::vector<int>{4, 15}));
    // "boss_2_1" unlocks nothing: listed, logged, never drawn.
    EXPECT_TRUE(log.Has("Projectile(, boss_2_1) Info not found."));
    // The unlocking rule has to hold for each class, so 200 keys are drawn from each of the three
    // groups.
    for (EClass c : {EClass::Normal, EClass::Rare, EClass::Legend})
        EXPECT_FALSE(Draws([&] { return dm.GetRandomBossStageBossTemplateKey(c); }).count("boss_2_1"));
    EXPECT_EQ(Draws([&] { return dm.GetRandomBossStageBossTemplateKey(EClass::Legend); }),
              (std::set<std::string>{"boss_1_4", "boss_1_15"}));
}

TEST_F(DataManagerTest, BossDataIsFiledByStageAndStageType) {
    // The stage number alone decides the type: 0 and 12 are filed as Boss, 9 as Bonus, 1 and 4 as
    // Normal. The entries are not in stage order, and two of them share stage 4.
    ASSERT_TRUE(Build({}, {}, {{"b0", 0}, {"b12", 12}, {"c9", 9}, {"n4", 4}, {"n4b", 4}, {"n1", 1}}));
    using Keys = std::vector<std::string>;
    EXPECT_EQ(dm.AllStageBossDataKeysByStage().at(0), Keys{"b0"});
    EXPECT_EQ(dm.BossStageBossBossDataKeysByStage().at(0), Keys{"b0"});
    EXPECT_EQ(dm.AllStageBossDataKeysByStage().at(12), Keys{"b12"});
    EXPECT_EQ(dm.BossStageBossBossDataKeysByStage().at(12), Keys{"b12"});
    EXPECT_EQ(dm.BonusStageBossBossDataKeysByStage().at(9), Keys{"c9"});
    // Keys of the same stage stay in file order. The extra parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(dm.NormalStageBossDataKeysByStage().at(4), (Keys{"n4", "n4b"}));
    // Sizes count stages, not entries: 2 Boss, 1 Bonus and 2 Normal make 5, although there are six
    // records, because "n4" and "n4b" share a stage. They also show that no empty list is made for
    // a stage without data.
    EXPECT_EQ(dm.BossStageBossBossDataKeysByStage().size(), 2u);
    EXPECT_EQ(dm.BonusStageBossBossDataKeysByStage().size(), 1u);
    EXPECT_EQ(dm.NormalStageBossDataKeysByStage().size(), 2u);
    EXPECT_EQ(dm.AllStageBossDataKeysByStage().size(), 5u);
    EXPECT_EQ(dm.BossDatas().Find("c9")->hp, 10);
    EXPECT_EQ(dm.BossDatas().Find("c9")->armySpawnAngles, (std::vector<float>{0, 180}));
}

TEST_F(DataManagerTest, RandomBossDataKeyFallsBackToTheNearestStageWithDataDownToTheFloor) {
    data_test::LogCapture log;
    // The gaps are deliberate. Normal data is at stages 1 and 4, Bonus at 3, Boss at 6 and 18, so
    // most of the cases below have to search for a lower stage.
    ASSERT_TRUE(Build({}, {}, {{"n1", 1}, {"n4", 4}, {"n4b", 4}, {"c3", 3}, {"b6", 6}, {"b18", 18}}));
    using Set = std::set<std::string>;
    // The search goes downwards within one type: Boss at stage 17 gives "b6", not the nearer
    // "b18". An expected set of one empty string means that each draw finds nothing. The case of
    // two billion, drawn 200 times, also keeps the lookup from walking down stage by stage, which
    // would make this test crawl.
    struct Case {
        int stage;
        EStageType type;
        Set expected;
    } cases[] = {
        {7, EStageType::Normal, {"n4", "n4b"}},  // 7, 6, 5 have no normal data
        {4, EStageType::Normal, {"n4", "n4b"}},
        {2, EStageType::Normal, {"n1"}},
        {1, EStageType::Normal, {"n1"}},
        {20, EStageType::Boss, {"b18"}},
        {17, EStageType::Boss, {"b6"}},
        {40, EStageType::Bonus, {"c3"}},
        {0, EStageType::Normal, {""}},  // below the floor: nothing found
        {2, EStageType::Boss, {""}},    // stage 2 only: not above the floor 6
        {2000000000, EStageType::Boss, {"b18"}},
        {-4, EStageType::Normal, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Draws([&] { return dm.GetRandomBossDataKey(c.stage, c.type); }), c.expected)
            << "stage " << c.stage << " type " << static_cast<int>(c.type);
    // Comes from the Boss case at stage 2. The message names the type and the stage asked for, so
    // the log tells which lookup came up empty.
    EXPECT_TRUE(log.HasPart("GetRandomBossDataKey : no boss data of type Boss at stage 2 or below"));
}

TEST_F(DataManagerTest, ForcedStageIdWinsWhateverTheStage) {
    ASSERT_TRUE(Build({}, {}, {{"n1", 1}}));
    // The forced key is returned as it is, without a lookup: no entry is called "my_test_boss",
    // and there is no Boss data at all.
    EXPECT_EQ(dm.GetRandomBossDataKey(6, EStageType::Boss, "my_test_boss"), "my_test_boss");
    EXPECT_EQ(dm.GetRandomBossDataKey(1, EStageType::Normal, "x"), "x");
    // The packaged settings never force a key.
    EXPECT_EQ(dm.GetRandomBossDataKey(1, EStageType::Normal), "n1");
}

TEST_F(DataManagerTest, NormalStageLookIsNeverTheLastOfTheList) {
    using Set = std::set<std::string>;
    // Of several looks all but the last can be drawn, so three looks give "a" and "b". A single
    // look is the exception and is drawn itself, and an empty list gives an empty string.
    struct Case {
        std::vector<std::string> looks;
        Set expected;
    } cases[] = {
        {{"a"}, {"a"}},
        {{"a", "b"}, {"a"}},
        {{"a", "b", "c"}, {"a", "b"}},
        {{}, {""}},
    };
    // The same manager is built again for each case. The key list must equal the new looks
    // exactly, so Create has to replace the earlier tables and not add to them.
    for (const auto& c : cases) {
        ASSERT_TRUE(Build({}, c.looks, {}));
        EXPECT_EQ(dm.NormalStageBossTemplateKeys(), c.looks);
        EXPECT_EQ(Draws([&] { return dm.GetRandomNormalStageBossTemplateKey(); }), c.expected);
    }
}

TEST_F(DataManagerTest, SetProjectileItemListAddsNewItemsAndKeepsPresentOnes) {
    ASSERT_TRUE(Build({}, {}, {}));
    // PROJ_1 is passed with another class than it has in the table. The present entry wins and
    // stays Normal, while the unknown item is added at the end.
    dm.SetProjectileItemList({ItemInfo("PROJ_1", EClass::Legend), ItemInfo("PROJ_NEW", EClass::Rare)});
    EXPECT_EQ(dm.ItemInfos().Find("PROJ_1")->IClass, EClass::Normal);
    ASSERT_NE(dm.ItemInfos().Find("PROJ_NEW"), nullptr);
    EXPECT_EQ(dm.ItemInfos().Find("PROJ_NEW")->IClass, EClass::Rare);
    EXPECT_EQ(dm.ItemInfos().Keys().back(), "PROJ_NEW");
}

TEST_F(DataManagerTest, ChallengesAreLoadedFromTheWholeStore) {
    // Written before Build so that it is in the folder when the assets are opened. The stage type
    // is stored as a number, and 2 is read back as Boss.
    assets.Json("Challenges/CH_A", {{"kind", "ChallengeDefinition"},
                                    {"id", "CH_A"},
                                    {"stageSetDatas",
                                     {{{"stageDatas",
                                        {{{"stageType", 2},
                                          {"bossTemplateKey", "boss_ch_1_5"},
                                          {"monsterTemplateKey", "m"},
                                          {"bossData", Def(3)}}}}}}}});
    // Lies outside the Challenges folder on purpose: a challenge is found by its kind, not by its
    // path. One without any stage sets is accepted too.
    assets.Json("Elsewhere/CH_B", {{"kind", "ChallengeDefinition"}, {"id", "CH_B"}, {"stageSetDatas", json::array()}});
    ASSERT_TRUE(Build({}, {}, {})) << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ(dm.challengeDatas().Keys(), (std::vector<std::string>{"CH_A", "CH_B"}));
    const ChallengeStageData* stage = nullptr;
    // The call hands the stage back through its last argument, so its success is asserted before
    // the pointer is used.
    ASSERT_TRUE(dm.challengeDatas().Find("CH_A")->TryGetStageData(0, 0, stage));
    EXPECT_EQ(stage->stageType, EStageType::Boss);
    EXPECT_EQ(stage->bossData.hp, 3);
}

TEST_F(DataManagerTest, DataErrorsAreReportedWithFileAndField) {
    // Each case spoils one thing in an otherwise valid folder. The expected text gives the file
    // and, for a bad field, the path down to it, so a change to how messages are put together
    // shows up here.
    struct Case {
        const char* what;
        std::function<void(data_test::AssetDir&)> write;
        const char* expected;
    } cases[] = {
        {"missing collection",
         [](auto& a) { std::filesystem::remove(a.path() / "TemplateCollection_Boss_NormalStage.json"); },
         "TemplateCollection_Boss_NormalStage.json: no such asset"},
        {"duplicate boss data key",
         [](auto& a) {
             // The stages differ, 1 and 2, but the keys are the same: a boss data key must be
             // unique in the whole collection, not just within its stage.
             a.Json("BossData/BossDataCollection",
                    {{"kind", "BossDataCollection"},
                     {"datas",
                      {{{"key", "k"}, {"stage", 1}, {"res", Def(1)}}, {{"key", "k"}, {"stage", 2}, {"res", Def(1)}}}}});
         },
         "assets/BossData/BossDataCollection.json: the boss data key \"k\" is there twice"},
        {"duplicate challenge id",
         [](auto& a) {
             // Of two files with the same id, the error is expected on C2 and names C1 as the one
             // that already uses it.
             a.Json("C1", {{"kind", "ChallengeDefinition"}, {"id", "same"}});
             a.Json("C2", {{"kind", "ChallengeDefinition"}, {"id", "same"}});
         },
         "assets/C2.json: id: the challenge id \"same\" is also used by assets/C1.json"},
        {"wrong field type",
         [](auto& a) {
             a.Json("BossData/BossDataCollection",
                    {{"kind", "BossDataCollection"},
                     {"datas", {{{"key", "k"}, {"stage", 1}, {"res", {{"hp", "many"}}}}}}});
         },
         "assets/BossData/BossDataCollection.json: datas[0].res.hp: expected a whole number"},
        {"unknown field",
         [](auto& a) {
             // A misspelt field is an error and is not skipped; otherwise a typing mistake would
             // leave the default value in place unnoticed.
             a.Json("BossData/BossDataCollection",
                    {{"kind", "BossDataCollection"}, {"datas", {{{"key", "k"}, {"stage", 1}, {"res", {{"hpp", 1}}}}}}});
         },
         "assets/BossData/BossDataCollection.json: datas[0].res.hpp: no such field"},
        {"curve out of order",
         [](auto& a) {
             // The times run 1, then 0, so the second key is the one out of order and the path
             // ends in speedCurve[1].time.
             json seq = {{"sequence", {{{"speedCurve", {{{"time", 1}, {"value", 0}}, {{"time", 0}, {"value", 0}}}}}}}};
             a.Json("BossData/BossDataCollection",
                    {{"kind", "BossDataCollection"},
                     {"datas", {{{"key", "k"}, {"stage", 1}, {"res", {{"patternSequenceData", seq}}}}}}});
         },
         "assets/BossData/BossDataCollection.json: datas[0].res.patternSequenceData.sequence[0].speedCurve[1].time: "
         "keys must "
         "come in time order"},
        {"named definition missing",
         [](auto& a) {
             // A string where a record is expected is taken as the name of an asset, so a wrong
             // name is reported at the field that uses it.
             a.Json(
                 "BossData/BossDataCollection",
                 {{"kind", "BossDataCollection"}, {"datas", {{{"key", "k"}, {"stage", 1}, {"res", "BossData/Nope"}}}}});
         },
         "assets/BossData/BossDataCollection.json: datas[0].res: no BossDefinition asset named \"BossData/Nope\""},
    };
    for (const auto& c : cases) {
        // Each case has its own folder and its own manager, so neither files nor tables of an
        // earlier case can hide or cause an error.
        data_test::AssetDir dir;
        dir.Json("TemplateCollection_Boss_BossStage", data_test::InlineTemplateCollection({}));
        dir.Json("TemplateCollection_Boss_NormalStage", data_test::InlineTemplateCollection({}));
        dir.Json("BossData/BossDataCollection", {{"kind", "BossDataCollection"}, {"datas", json::array()}});
        // Runs after the three valid files are written, because a case replaces one of them,
        // removes one or adds files next to them.
        c.write(dir);
        OpenAssets(dir.path());
        std::vector<std::string> errors;
        DataManager m;
        EXPECT_FALSE(m.Create(engine->resources(), &errors)) << c.what;
        // A failed Create must also leave the manager not ready, so that code which did not look
        // at the return value can still tell.
        EXPECT_FALSE(m.IsReady());
        bool found = false;
        // The expected text may be in any of the errors: other problems that follow from the same
        // fault are allowed.
        for (const auto& e : errors) found = found || e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << (errors.empty() ? "(no problem)" : errors[0]);
    }
}

TEST_F(DataManagerTest, NamedRecordsAreReadFromTheirOwnAssets) {
    // The curve runs from time 0 to time 2, which gives the pattern the length of 2 that is
    // checked below.
    assets.Json("Patterns/Slow", {{"kind", "PatternDefinition"},
                                  {"speed", 0.5},
                                  {"dirToRight", true},
                                  {"speedCurve", {{{"time", 0}, {"value", 1}}, {{"time", 2}, {"value", 1}}}}});
    // A sequence may mix both forms: the first pattern is named, the second is written in place
    // and needs no kind.
    assets.Json("Patterns/Seq",
                {{"kind", "PatternSequenceDefinition"}, {"sequence", {"Patterns/Slow", {{"speed", 2}}}}});
    // The boss and its monster name the same sequence, which in turn names a pattern. Names
    // therefore have to be followed through several levels, also inside a list.
    assets.Json("BossData/Defs/n1", {{"kind", "BossDefinition"},
                                     {"hp", 9},
                                     {"patternSequenceData", "Patterns/Seq"},
                                     {"monsterDatas", {{{"hp", 4}, {"patternSequenceData", "Patterns/Seq"}}}}});
    // Build is not used here because it would write its own boss data collection with inline
    // records, where this test needs an entry that names its record.
    assets.Json("TemplateCollection_Boss_BossStage", data_test::InlineTemplateCollection({}));
    assets.Json("TemplateCollection_Boss_NormalStage", data_test::InlineTemplateCollection({}));
    assets.Json(
        "BossData/BossDataCollection",
        {{"kind", "BossDataCollection"}, {"datas", {{{"key", "n1"}, {"stage", 1}, {"res", "BossData/Defs/n1"}}}}});
    OpenAssets(assets.path());
    ASSERT_TRUE(dm.Create(engine->resources(), &problems)) << problems[0];
    const BossDefinition* def = dm.BossDatas().Find("n1");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->hp, 9);
    ASSERT_EQ(def->patternSequenceData.sequence.size(), 2u);
    EXPECT_FLOAT_EQ(def->patternSequenceData.sequence[0].totalLength(), 2);
    EXPECT_TRUE(def->patternSequenceData.sequence[0].dirToRight);
    EXPECT_FLOAT_EQ(def->patternSequenceData.sequence[1].speed, 2);
    EXPECT_EQ(def->GetMonsterData(0).hp, 4);
    // The monster gets the full sequence of two patterns although the boss uses it too: one asset
    // can serve several records.
    EXPECT_EQ(def->GetMonsterData(0).patternSequenceData.sequence.size(), 2u);
}

}  // namespace
