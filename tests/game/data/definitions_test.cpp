/*
 * Checks the plain game data types against small values built in memory, with no asset file read.
 * The challenge tests share one builder whose keys number the stages across both sets, so an
 * expected key also proves which set and index were read. The boss test compares the empty entry
 * with a stored one, and the item test goes to JSON and back before it tries malformed lists.
 */
#include <gtest/gtest.h>

#include "game/data/BossDefinition.h"
#include "game/data/ChallengeDefinition.h"
#include "game/data/ItemInfo.h"

using namespace quorvane;

namespace {

ChallengeDefinition TwoSetsOfFive() {
    ChallengeDefinition ch;
    ch.id = "CH_1";
    for (int s = 0; s < 2; ++s) {
        ChallengeStageSetData set;
        for (int i = 0; i < 5; ++i) {
            ChallengeStageData stage;
            // The number runs on across the sets: s = 1, i = 4 gives 1 * 5 + 4 + 1 = 10, the
            // "boss_ch_1_10" looked up below.
            stage.bossTemplateKey = "boss_ch_1_" + std::to_string(s * 5 + i + 1);
            set.stageDatas.push_back(stage);
        }
        ch.stageSetDatas.push_back(set);
    }
    return ch;
}

TEST(ChallengeDefinition, StageCountCountsTheSetsBefore) {
    const ChallengeDefinition ch = TwoSetsOfFive();
    // An index equal to the number of sets is still valid and gives the total, 5 + 5 = 10; one
    // further, or below zero, gives 0.
    struct Case {
        int setIdx, expected;
    } cases[] = {{-1, 0}, {0, 0}, {1, 5}, {2, 10}, {3, 0}};
    for (const auto& c : cases) EXPECT_EQ(ch.GetStageCount(c.setIdx), c.expected) << "set " << c.setIdx;
}

TEST(ChallengeDefinition, LookupsAnswerFalseOutsideTheLists) {
    const ChallengeDefinition ch = TwoSetsOfFive();
    // Starts at a real set, so the null after a miss can only come from the lookup.
    const ChallengeStageSetData* set = &ch.stageSetDatas[0];
    EXPECT_FALSE(ch.TryStageSetData(-1, set));
    EXPECT_EQ(set, nullptr);
    EXPECT_FALSE(ch.TryStageSetData(2, set));
    ASSERT_TRUE(ch.TryStageSetData(1, set));
    EXPECT_EQ(set, &ch.stageSetDatas[1]);

    const ChallengeStageData* stage = nullptr;
    ASSERT_TRUE(ch.TryGetStageData(1, 4, stage));
    EXPECT_EQ(stage->bossTemplateKey, "boss_ch_1_10");
    struct Case {
        int set, idx;
    } misses[] = {{1, 5}, {1, -1}, {2, 0}, {-1, 4}};
    for (const auto& m : misses) {
        // Pointed at a real stage again before each miss; otherwise the null left by the previous
        // miss would satisfy the check.
        stage = &ch.stageSetDatas[0].stageDatas[0];
        EXPECT_FALSE(ch.TryGetStageData(m.set, m.idx, stage)) << m.set << "," << m.idx;
        EXPECT_EQ(stage, nullptr);
    }
}

TEST(BossDefinition, MonsterDataIsTheEntryOrAnEmptyOne) {
    BossDefinition def;
    BossMonsterEntry none = def.GetMonsterData(0);
    EXPECT_EQ(none.hp, 0);
    EXPECT_TRUE(none.armySpawnAngles.empty());
    EXPECT_TRUE(none.patternSequenceData.sequence.empty());

    BossMonsterEntry m;
    m.hp = 7;
    m.armySpawnAngles = {0, 90};
    def.monsterDatas.push_back(m);
    EXPECT_EQ(def.GetMonsterData(0).hp, 7);
    EXPECT_EQ(def.GetMonsterData(0).armySpawnAngles.size(), 2u);
    EXPECT_EQ(def.GetMonsterData(3).hp, 0);  // beyond the list: the empty entry, not memory beyond it
}

}  // namespace

namespace {

TEST(ItemInfo, JsonFormIsIdAndClassNumber) {
    const ItemInfo item("PROJ_BOSS_4", EClass::Legend);
    // The class is written as its number, so renumbering EClass changes the JSON form.
    EXPECT_EQ(item.ToJson(), (nlohmann::json{{"Id", "PROJ_BOSS_4"}, {"IClass", 2}}));
    std::vector<ItemInfo> list;
    std::string error;
    ASSERT_TRUE(ItemInfo::ListFromJson(ItemInfo::ListToJson({item, ItemInfo("PROJ_1", EClass::Normal)}), list, &error));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Id, "PROJ_BOSS_4");
    EXPECT_EQ(list[0].IClass, EClass::Legend);
    // Brace depth decides the JSON here: the first two values are arrays of one object, the third
    // is a bare object and so no list.
    struct Bad {
        nlohmann::json j;
        const char* expected;
    } bad[] = {
        {{{{"Id", 3}}}, "[0] Id: expected a text"},
        {{{{"Id", "x"}, {"IClass", 3}}}, "[0] IClass: expected 0 (Normal), 1 (Rare) or 2 (Legend)"},
        {{{"Id", "x"}}, "a list of items must be an array"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(ItemInfo::ListFromJson(b.j, list, &error));
        EXPECT_EQ(error, b.expected);
    }
}

}  // namespace
