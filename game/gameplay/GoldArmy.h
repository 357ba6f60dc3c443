// The gold army: touching it is a good shot. The hit is passed on to its boss,
// pays a coin, and the gold army leaves the ring. It never attacks.
#pragma once
#include "game/gameplay/Army_v2.h"

namespace quorvane {

class GoldArmy : public Army_v2 {
public:
    GoldArmy() { templateKey = "Army_Gold_1"; }

    EArmyType ArmyType() const override { return EArmyType::Gold; }
    void Attacked(const BulletAttackInfo_v2& attInfo) override;
    // A gold army never attacks.
    void AttackToCharacter(float, bool) override {}
};

}  // namespace quorvane
