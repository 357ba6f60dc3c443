// How strong a boss is, where its armies stand, how it turns, and the monster
// that goes with it on boss stages.
#pragma once
#include <vector>

#include "game/data/BossMonsterEntry.h"
#include "game/data/PatternSequenceDefinition.h"

namespace quorvane {

class BossDefinition {
public:
    // The designed maxima of the counts the game turns into objects: the
    // character holds one projectile per hit point (and the hit counter shows
    // three digits), and one army stands on the ring per spawn angle (36 fill
    // the ring). The loader refuses more, naming the file and the member.
    static constexpr int kMaxHp = 999;
    static constexpr int kMaxArmySpawnAngles = 36;

    int hp = 0;
    bool isRandomSapwnAngles = false;
    std::vector<float> armySpawnAngles;
    PatternSequenceDefinition patternSequenceData;
    std::vector<BossMonsterEntry> monsterDatas;

    // Entry idx of monsterDatas (callers pass 0); an empty entry (hp 0, no
    // angles, no sequence) when there is no such entry.
    BossMonsterEntry GetMonsterData(int idx) const;
};

}  // namespace quorvane
