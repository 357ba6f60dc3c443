// The two fixed tables of the game data, in table order: the 73 projectile
// items with their classes and the 56 bosses with the item each one unlocks.
// They depend on nothing but the two record types, so the game backend builds
// them from this same source.
#pragma once
#include <vector>

#include "game/data/BossInfo.h"
#include "game/data/ItemInfo.h"

namespace quorvane {

// "PROJ_1" to "PROJ_32", "PROJ_BOSS_1" to "PROJ_BOSS_32", the eight challenge items, "PROJ_LMT_1".
std::vector<ItemInfo> FixedItemTable();
// "boss_2_1" to "boss_2_4", "boss_1_1" to "boss_1_16", the challenge bosses.
std::vector<BossInfo> FixedBossTable();

}  // namespace quorvane
