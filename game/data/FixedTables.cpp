/*
 * Builds the item and boss tables row by row, so the order of the loops is the order of the rows.
 * The two functions share no data: a boss row names its item by text alone, and that text must be
 * spelled exactly as the item table builds it.
 */
#include "game/data/FixedTables.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace quorvane {

namespace {

bool In(std::initializer_list<int> numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

}  // namespace

std::vector<ItemInfo> FixedItemTable() {
    std::vector<ItemInfo> items;
    auto add = [&items](const std::string& id, EClass c) { items.emplace_back(id, c); };
    for (int n = 1; n <= 32; ++n) {
        // A number in neither list stays Normal: 12 is Rare, 3 is Legend and 1 is Normal.
        EClass c = EClass::Normal;
        if (In({2, 12, 14, 16, 17, 18, 22, 23, 29}, n)) c = EClass::Rare;
        else if (In({3, 7, 11, 21, 24, 25}, n)) c = EClass::Legend;
        add("PROJ_" + std::to_string(n), c);
    }
    for (int n = 1; n <= 32; ++n) {
        EClass c = EClass::Normal;
        if (In({2, 6, 11, 13, 16, 17, 18, 22, 23, 29}, n)) c = EClass::Rare;
        else if (In({4, 15, 21, 24, 25}, n)) c = EClass::Legend;
        add("PROJ_BOSS_" + std::to_string(n), c);
    }
    for (int ch = 1; ch <= 4; ++ch) {
        add("PROJ_CH_" + std::to_string(ch), EClass::Rare);
        add("PROJ_CH_" + std::to_string(ch) + "_2", EClass::Legend);
    }
    add("PROJ_LMT_1", EClass::Legend);
    return items;
}

std::vector<BossInfo> FixedBossTable() {
    std::vector<BossInfo> bosses;
    for (int n = 1; n <= 4; ++n) bosses.emplace_back("boss_2_" + std::to_string(n), "");
    // Only PROJ_BOSS_1 to PROJ_BOSS_16 are named by a boss row.
    for (int n = 1; n <= 16; ++n) bosses.emplace_back("boss_1_" + std::to_string(n), "PROJ_BOSS_" + std::to_string(n));
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string c = std::to_string(ch);
        // With ch = 3, boss_ch_3_5 gets PROJ_CH_3 and boss_ch_3_9 gets PROJ_CH_3_2.
        bosses.emplace_back("boss_ch_" + c + "_5", "PROJ_CH_" + c);
        bosses.emplace_back("boss_ch_" + c + "_9", "PROJ_CH_" + c + "_2");
    }
    // 5 and 9 are left out because the loop above has added them; listing them here would make
    // duplicate ids.
    for (int ch = 1; ch <= 4; ++ch)
        for (int n : {1, 2, 3, 4, 6, 7, 8})
            bosses.emplace_back("boss_ch_" + std::to_string(ch) + "_" + std::to_string(n), "");
    return bosses;
}

}  // namespace quorvane
