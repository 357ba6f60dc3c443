// The monster of a boss stage: it swings left and right between the character
// and the boss, catches projectiles that cross its path, and brings armies of
// its own that sit on the boss's ring until it dies.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/PatternSequenceController.h"
#include "game/gameplay/MonsterData.h"
#include "game/gameplay/Unit_v2.h"

namespace quorvane {

class Army_v2;
class Boss_v2;
class HitCounterPanel;

class Monster_v2 : public Unit_v2 {
public:
    static constexpr const char* kHpUIKey = "HpUI";

    // --- designer-set ---
    std::string armyKey = "Army";

    // --- run-time ---
    engine::Ref<Boss_v2> ownerBoss;
    // Phase of the swing in radians, kept in [0, 2π).
    float timer = 0;
    int hitCount = 0;
    // Over the first monster entry's pattern sequence, or none; the swing does not use it.
    std::optional<PatternSequenceController> patternSequenceController;
    std::vector<engine::Ref<Army_v2>> armys;
    engine::Ref<HitCounterPanel> hpUI;
    engine::Vector3 rightEndPos{0, 0, 0};
    engine::Vector3 leftEndPos{0, 0, 0};
    float PI2 = 0;

    const std::shared_ptr<quorvane::MonsterData>& MonsterData() const { return m_monsterData; }
    int MaxHp() const { return m_monsterData ? m_monsterData->maxHp() : 0; }
    const std::string& ArmyKey() const { return armyKey; }
    const std::vector<engine::Ref<Army_v2>>& Armys() const { return armys; }
    HitCounterPanel* HpUI() const;

    // Requires a MonsterData.
    bool SetData(std::shared_ptr<UnitData> data) override;
    void SetMonsterData(Boss_v2* owner);
    void OnReady() override;
    void Attacked(const BulletAttackInfo_v2& attInfo) override;
    void DestroySelf() override;
    void UpdateHpUI();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::shared_ptr<quorvane::MonsterData> m_monsterData;
};

}  // namespace quorvane
