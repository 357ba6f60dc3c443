#include "game/data/BossDefinition.h"

#include <cstddef>

namespace quorvane {

BossMonsterEntry BossDefinition::GetMonsterData(int idx) const {
    if (monsterDatas.empty()) return BossMonsterEntry{};
    // An index outside the list is a caller's mistake; it gets the empty entry
    // rather than memory beyond the list.
    if (idx < 0 || static_cast<size_t>(idx) >= monsterDatas.size()) return BossMonsterEntry{};
    return monsterDatas[static_cast<size_t>(idx)];
}

}  // namespace quorvane
