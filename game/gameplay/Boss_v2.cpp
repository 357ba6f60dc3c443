#include "game/gameplay/Boss_v2.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "game/core/Helper.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Army_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(Boss_v2);

float Boss_v2::ArmyPosRadius() const {
    const engine::CircleCollider2D* collider = shieldCollider.Get();
    // With kShieldRadius at 2.6 the armies sit 3.6 from the boss's centre, and a boss without a
    // collider gets the same ring.
    return (collider ? collider->radius : kShieldRadius) + 1.f;
}

HitCounterPanel* Boss_v2::HpUI() const { return hpUI.Get(); }

bool Boss_v2::SetData(std::shared_ptr<UnitData> data) {
    // The cast gives null both for null data and for another kind of UnitData; either way the
    // earlier m_bossData stays in place.
    auto bossData = std::dynamic_pointer_cast<quorvane::BossData>(data);
    if (!bossData) {
        engine::Log::Error("Boss_v2.SetData : " + gameObject()->name() + " needs a BossData");
        return false;
    }
    m_bossData = bossData;
    patternSequenceController.emplace(bossData->bossData.patternSequenceData);
    return Unit_v2::SetData(std::move(data));
}

void Boss_v2::OnEnable() {
    if (engine::CircleCollider2D* collider = shieldCollider.Get()) collider->radius = kShieldRadius;
    Unit_v2::OnEnable();
    // The count is back to 0 before the manager gets to know this boss.
    hitCount = 0;
    if (GameManager* gm = GameManager::Instance()) gm->RegistBoss(this);
}

void Boss_v2::OnDisable() {
    if (HitCounterPanel* counter = hpUI.Get()) {
        SpawnMaster::Destroy(counter->gameObject(), HitCounterPanel::kPoolKey);
        hpUI = nullptr;  // handed back: another unit may take it from the pool
    }
    if (GameManager* gm = GameManager::Instance()) gm->UnregistBoss(this);
}

// One offset is drawn for the whole ring, so the spacing of the definition survives: angles 0 and
// 120 with an offset of 50 become 50 and 170.
void Boss_v2::OnReady() {
    if (!m_bossData) {
        engine::Log::Error("Boss_v2.OnReady : " + gameObject()->name() + " was readied without its data");
        return;
    }
    const BossDefinition& definition = m_bossData->bossData;
    // 1. the turn of every army angle of the stage (random when the definition asks)
    AddRndRangle = definition.isRandomSapwnAngles ? static_cast<float>(engine::Random::Range(0, 360)) : 0.f;
    // 2. the armies of the definition on the ring
    for (float angle : definition.armySpawnAngles) RegistArmy(CreateArmy(armyKey, angle + AddRndRangle));
}

// The angle is kept relative to the shield and ShieldAngle is added only for the position: angle
// 90 on a shield turned by 30 is placed at 120. The new army is not yet in armys; the caller has
// to register it.
Army_v2* Boss_v2::CreateArmy(const std::string& templateKey, float angle) {
    // 1. the army template from the catalogue
    ResourceManager* catalogue = ResourceManager::Instance();
    const engine::Template* tmpl = nullptr;
    if (!catalogue || !catalogue->TryGetTemplate(templateKey, tmpl)) return nullptr;
    // 2. a copy under the boss, which must be an army
    engine::GameObject* copy = engine::Instantiate(*tmpl, gameObject());
    if (!copy) return nullptr;
    Army_v2* army = copy->GetComponent<Army_v2>();
    if (!army) {
        engine::Log::Error("Boss_v2.CreateArmy : the template \"" + templateKey + "\" has no Army_v2 component");
        copy->scene().Destroy(copy);
        return nullptr;
    }
    // 3. on the ring at its angle, turned with the shield
    copy->transform().SetPosition(transform().Position() + Helper::RoundPosV3(ShieldAngle() + angle, ArmyPosRadius()));
    // 4. shown, belonging to the boss at that angle
    copy->SetActive(true);
    // Without an owner RingPosition returns false, and the army would stay where it was placed
    // instead of turning with the shield.
    army->OwnerBoss = this;
    army->Angle = angle;
    return army;
}

// Registering an army twice keeps one entry. A null from a failed CreateArmy goes in as an empty
// entry, so code that reads armys has to test each one.
void Boss_v2::RegistArmy(Army_v2* army) {
    const engine::Ref<Army_v2> ref(army);
    if (std::find(armys.begin(), armys.end(), ref) == armys.end()) armys.push_back(ref);
}

void Boss_v2::UnregistArmy(Army_v2* army) {
    if (!army) return;
    const engine::Ref<Army_v2> ref(army);
    armys.erase(std::remove(armys.begin(), armys.end(), ref), armys.end());
}

void Boss_v2::UpdateHpUI() {
    HitCounterPanel* counter = hpUI.Get();
    GameManager* gm = GameManager::Instance();
    if (counter && gm) counter->SetHp(gm->CurBossHp());
}

void Boss_v2::Update() {
    if (!patternSequenceController) return;
    // The x value is a turn added to the current rotation, not an angle to set.
    const float step = patternSequenceController->Update(engine::Time::deltaTime()).x;
    if (engine::SpriteRenderer* shield = shieldRender.Get())
        shield->transform().SetRotationZ(shield->transform().RotationZ() + step);
}

void Boss_v2::Attacked(const BulletAttackInfo_v2& attInfo) {
    // A boss that has taken all its hits counts no more. Two shots fired in
    // consecutive frames fly together when the second frame runs no physics
    // step, so both can reach the boss in the step of its last hit, before
    // the cycle ends the stage: the second takes no hit, point, combo, coin
    // or army.
    if (m_bossData && hitCount >= MaxHp()) return;
    GameManager* gm = GameManager::Instance();
    // 1. the hit counts, and the counter shows it
    hitCount += 1;
    UpdateHpUI();
    // 2. a combo step, a point and the projectiles still needed
    if (gm) {
        gm->AddCombo();
        gm->AddCurScore(1);
        gm->UpdateBulletUI();
    }
    // 3. the hit's place on the ring, relative to the shield
    const float angle = Helper::AngleTo(transform().Position().xy(), attInfo.hitPos.xy()) - ShieldAngle();
    // 4. a gold boss pays a coin for the hit
    if (IsGoldBoss()) {
        AudioManager::PlaySfx("Boss_Hit_2", 0.98f, 1.02f, 0.f);
        if (gm) gm->AddTakeGold(1);
        if (UserInfo* user = UserInfo::Instance()) user->AddCoin(1);
        if (IGameScreen* ui = GameManager::GameUI()) ui->ShowTakeGoldParticle(attInfo.hitPos, 1);
    } else {
        AudioManager::PlaySfx("Boss_Hit_1", 0.98f, 1.02f, 0.f);
    }
    // 5. a new army where the shot struck
    RegistArmy(CreateArmy(armyKey, angle));
    // 6. the hit shows on the boss
    PlayAttackedAnimation();
}

void Boss_v2::RandomTransformArmyToGoldArmy() {
    // 1. no armies, nothing to turn gold
    if (armys.empty()) return;
    // 2. one pick; a locked, gold or missing army means no change
    const int index = engine::Random::Range(0, static_cast<int>(armys.size()));
    Army_v2* army = armys[static_cast<size_t>(index)].Get();
    if (!army || army->isLocked || army->ArmyType() == EArmyType::Gold) return;
    // 3. a gold army in its place
    const float angle = army->Angle;
    // Army_v2's DestroySelf unregisters the army again and then finds nothing to remove. The gold
    // army takes over the ring angle but goes to the end of armys.
    UnregistArmy(army);
    army->DestroySelf();
    RegistArmy(CreateArmy(kGoldArmyKey, angle));
}

void Boss_v2::DestroySelf() {
    PlayOneTimeFx("Fx_Die", transform().Position());
    AudioManager::PlaySfx("Boss_Die_1", 0.98f, 1.02f, 0.f);
    // the armies, being children, go with the boss
    scene().Destroy(gameObject());
}

void Boss_v2::AttackToCharacter() { StartRoutine(AttackingToCharacter()); }

bool Boss_v2::SendArmy(const std::vector<engine::Ref<Army_v2>>& list, size_t i) {
    const engine::Ref<Army_v2> ref = list[i];
    Army_v2* army = ref.Get();
    if (!army || army->isLocked) return false;
    army->isLocked = true;
    // A normal army starts its flight, and with it a new walk of this boss; a
    // gold army ignores being sent and stays where it is, so no new walk
    // starts and this one goes on after its wait.
    army->AttackToCharacter(0.f, false);
    return true;
}

engine::Routine Boss_v2::AttackingToCharacter() {
    // The walk goes over each ring as it stood when the walk began: an army
    // that reaches the character during a wait leaves the boss's list, and
    // walking the list itself by index would then skip the army after it,
    // which would stay on the ring.
    // 1. the first wait between two armies
    float delay = 5.f;
    // 2. the boss's armies
    const std::vector<engine::Ref<Army_v2>> bossRing = armys;
    for (size_t i = 0; i < bossRing.size(); ++i) {
        if (!SendArmy(bossRing, i)) continue;
        delay = std::max(0.1f, delay - 0.1f);
        co_await engine::WaitSeconds{delay};
    }
    // 3. then the monster's
    GameManager* gm = GameManager::Instance();
    if (Monster_v2* monster = gm ? gm->CurMonster() : nullptr) {
        const std::vector<engine::Ref<Army_v2>> monsterRing = monster->armys;
        for (size_t i = 0; i < monsterRing.size(); ++i) {
            if (!SendArmy(monsterRing, i)) continue;
            co_await engine::WaitSeconds{0.1f};
        }
    }
    // 4. a moment after the last army, the game is lost
    co_await engine::WaitSeconds{1.f};
    if (GameManager* manager = GameManager::Instance()) manager->GameOver();
}

void Boss_v2::VisitFields(engine::Fields& f) {
    Unit_v2::VisitFields(f);
    f("armyKey", armyKey);
    f("monsterKey", monsterKey);
    f("hpUI", hpUI);
}

}  // namespace quorvane
