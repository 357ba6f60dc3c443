/*
 * Runs a target that sways from side to side, counts the hits it takes and is removed at its
 * limit, along with the armies it placed on a boss's ring. SetData and SetMonsterData need to come
 * before OnReady, which uses the data and the boss they store to place those armies and fix the
 * two ends of the sway. Update then moves between these ends, while Attacked drives the counter,
 * the combo and the end of the monster.
 */
#include "game/gameplay/Monster_v2.h"

#include <cmath>

#include "engine/core/DetMath.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/GameManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Monster_v2);

HitCounterPanel* Monster_v2::HpUI() const { return hpUI.Get(); }

// Update takes its phase modulo this value; left at its initial 0, fmod would yield NaN.
void Monster_v2::Awake() { PI2 = 6.2831855f; }

bool Monster_v2::SetData(std::shared_ptr<UnitData> data) {
    // The namespace is spelled out because the accessor MonsterData() hides the type's name inside
    // this class. The cast gives null for null data as well as for another type, and the data held
    // before then stays in place.
    auto monsterData = std::dynamic_pointer_cast<quorvane::MonsterData>(data);
    if (!monsterData) {
        engine::Log::Error("Monster_v2.SetData : " + gameObject()->name() + " needs a MonsterData");
        return false;
    }
    m_monsterData = monsterData;
    return Unit_v2::SetData(std::move(data));
}

// The sequence comes from the first monster entry of the owner's boss data, not from
// m_monsterData. A null owner, no entries or an empty sequence leaves no controller, since the old
// one is dropped first.
void Monster_v2::SetMonsterData(Boss_v2* owner) {
    ownerBoss = owner;
    patternSequenceController.reset();
    const quorvane::BossData* bossData = owner ? owner->BossData().get() : nullptr;
    if (bossData && !bossData->bossData.monsterDatas.empty() &&
        !bossData->bossData.monsterDatas.front().patternSequenceData.sequence.empty())
        patternSequenceController.emplace(bossData->bossData.monsterDatas.front().patternSequenceData);
}

void Monster_v2::OnEnable() {
    Unit_v2::OnEnable();
    hitCount = 0;
    if (GameManager* gm = GameManager::Instance()) gm->RegistMonster(this);
    // A counter still held is kept, so one monster never takes two.
    if (!hpUI) {
        IGameScreen* ui = GameManager::GameUI();
        HitCounterPanel* counter = nullptr;
        if (SpawnMaster::TrySpawnUI(kHpUIKey, engine::Vector3(0, 20, 0), counter, ui ? ui->MidCanvas() : nullptr)) {
            counter->transform().SetLocalScale(engine::Vector3::One());
            counter->SetTarget(gameObject(), false);
            hpUI = counter;
        }
    }
}

void Monster_v2::OnDisable() {
    if (HitCounterPanel* counter = hpUI.Get()) {
        SpawnMaster::Destroy(counter->gameObject(), kHpUIKey);
        hpUI = nullptr;  // handed back: the next activation takes a counter again
    }
    if (GameManager* gm = GameManager::Instance()) gm->UnregistMonster(this);
}

void Monster_v2::OnReady() {
    // 1. nothing to ready without the data
    if (!m_monsterData) {
        engine::Log::Error("Monster_v2.OnReady : " + gameObject()->name() + " was readied without its data");
        return;
    }
    // 2. on the boss's ring, turning with its shield, but not in the boss's list
    Boss_v2* boss = ownerBoss.Get();
    if (!boss && !m_monsterData->monsterData.armySpawnAngles.empty())
        engine::Log::Error("Monster_v2.OnReady : " + gameObject()->name() + " has no boss to place its armies on");
    // Each angle is offset by the boss's AddRndRangle: with 30 there, entries 0 and 180 give
    // armies at 30 and 210.
    if (boss)
        for (float angle : m_monsterData->monsterData.armySpawnAngles)
            armys.push_back(boss->CreateArmy(armyKey, boss->AddRndRangle + angle));
    // 3. the swing between a third of the view to either side
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) engine::Log::Error("Monster_v2.OnReady : no main camera; the monster stands still");
    // A half-height of 9.6 gives 3.2, so a spawn at x = 0 sways between -3.2 and 3.2. Without a
    // camera both ends meet at spawnPos.
    const float d = camera ? camera->orthographicSize / 3.f : 0.f;
    rightEndPos = spawnPos + engine::Vector3(d, 0, 0);
    leftEndPos = spawnPos - engine::Vector3(d, 0, 0);
}

void Monster_v2::Update() {
    if (!m_monsterData) return;  // not readied yet
    timer = std::fmod(timer + engine::Time::deltaTime(), PI2);
    // The sine is mapped from -1..1 to 0..1: phase 0 gives 0.5, the middle; π/2 gives 1, the right
    // end; 3π/2 gives 0, the left end.
    transform().SetPosition(engine::mathf::Lerp(leftEndPos, rightEndPos, (engine::mathf::Sin(timer) + 1.f) * 0.5f));
}

void Monster_v2::UpdateHpUI() {
    HitCounterPanel* counter = hpUI.Get();
    GameManager* gm = GameManager::Instance();
    if (counter && gm) counter->SetHp(gm->CurMonsterHp());
}

// With MaxHp() at 3, the first two hits play the animation and the third destroys the monster.
void Monster_v2::Attacked(const BulletAttackInfo_v2&) {
    // 1. the sound of the hit
    AudioManager::PlaySfx("Monster_Hit_1", 0.98f, 1.02f, 0.f);
    // 2. no score and no army
    hitCount += 1;
    UpdateHpUI();
    if (GameManager* gm = GameManager::Instance()) {
        gm->AddCombo();
        gm->UpdateBulletUI();
    }
    // 3. beaten: gone; otherwise the hit shows
    if (hitCount == MaxHp()) DestroySelf();
    else PlayAttackedAnimation();
}

void Monster_v2::DestroySelf() {
    // Walks a copy, so the loop stays valid even if armys changes while an army goes; armies
    // already gone come back null and are passed over.
    for (const engine::Ref<Army_v2>& ref : std::vector<engine::Ref<Army_v2>>(armys))
        if (Army_v2* army = ref.Get()) army->DestroySelf();
    armys.clear();
    PlayOneTimeFx("Fx_DieMonster", transform().Position());
    if (GameManager* gm = GameManager::Instance()) gm->UnregistMonster(this);
    scene().Destroy(gameObject());
}

void Monster_v2::VisitFields(engine::Fields& f) {
    Unit_v2::VisitFields(f);
    f("armyKey", armyKey);
}

}  // namespace quorvane
