// The boss of a stage: a body at the top of the field whose shield turns by the
// definition's pattern sequence and carries a ring of armies. Every hit counts
// one, adds to the combo and the score, and leaves a new army where it struck;
// a gold boss also pays a coin for each hit.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/data/PatternSequenceController.h"
#include "game/gameplay/BossData.h"
#include "game/gameplay/Unit_v2.h"

namespace quorvane {

class Army_v2;
class HitCounterPanel;

class Boss_v2 : public Unit_v2 {
public:
    static constexpr float kShieldRadius = 2.6f;
    static constexpr const char* kGoldArmyKey = "Army_Gold_1";

    // --- designer-set ---
    std::string armyKey = "Army";
    std::string monsterKey;

    // --- run-time ---
    int hitCount = 0;
    std::optional<PatternSequenceController> patternSequenceController;
    // Offset in degrees added to all initial army angles of this stage.
    float AddRndRangle = 0;
    // In creation order; may hold an empty entry when an army template was missing.
    std::vector<engine::Ref<Army_v2>> armys;
    // A hit counter only when the template provides one.
    engine::Ref<HitCounterPanel> hpUI;

    const std::shared_ptr<quorvane::BossData>& BossData() const { return m_bossData; }
    const std::string& ArmyKey() const { return armyKey; }
    const std::string& MonsterKey() const { return monsterKey; }
    int MaxHp() const { return m_bossData ? m_bossData->maxHp() : 0; }
    bool IsGoldBoss() const { return m_bossData && m_bossData->IsGoldBoss; }
    int RewardGold() const { return m_bossData ? m_bossData->RewardGold : 0; }
    // Where the armies sit: the shield collider's radius + 1.
    float ArmyPosRadius() const;
    const std::vector<engine::Ref<Army_v2>>& Armys() const { return armys; }
    HitCounterPanel* HpUI() const;

    // Requires a BossData.
    bool SetData(std::shared_ptr<UnitData> data) override;
    void OnReady() override;
    void Attacked(const BulletAttackInfo_v2& attInfo) override;
    void DestroySelf() override;

    // One army on the ring at `angle` (relative to the shield), or nullptr when
    // the key names no army template.
    Army_v2* CreateArmy(const std::string& templateKey, float angle);
    void RegistArmy(Army_v2* army);
    void UnregistArmy(Army_v2* army);
    void UpdateHpUI();
    void RandomTransformArmyToGoldArmy();
    // Sends every army still on the ring at the character.
    void AttackToCharacter();
    engine::Routine AttackingToCharacter();

    void VisitFields(engine::Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Locks and sends the army at index i of `list` when it is there and free
    // (a gold army ignores being sent); false when there was none to send.
    static bool SendArmy(const std::vector<engine::Ref<Army_v2>>& list, size_t i);

    std::shared_ptr<quorvane::BossData> m_bossData;
};

}  // namespace quorvane
