/*
 * When the boss's object is enabled, takes a counter from the pool and stores it in the boss's
 * hpUI, unless that field is already filled.
 */
#include "game/hud/BossHitCounter.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/data/SpawnMaster.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/hud/HpUI.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(BossHitCounter);

void BossHitCounter::OnEnable() {
    Boss_v2* boss = gameObject()->GetComponent<Boss_v2>();
    // A boss still holding a counter keeps it; a second would replace the first.
    if (!boss || boss->hpUI) return;
    IGameScreen* ui = GameManager::GameUI();
    HpUI* counter = nullptr;
    if (!SpawnMaster::TrySpawnUI(HpUI::kPoolKey, engine::Vector3(0, 20, 0), counter, ui ? ui->MidCanvas() : nullptr))
        return;
    counter->transform().SetLocalScale(engine::Vector3::One());
    counter->SetTarget(gameObject(), true);
    boss->hpUI = counter;
}

}  // namespace quorvane
