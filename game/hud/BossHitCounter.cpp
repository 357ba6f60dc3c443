#include "game/hud/BossHitCounter.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/data/SpawnMaster.h"
#include "game/gameplay/Boss_v2.h"
#include "game/hud/HpUI.h"
#include "game/screens/UIManager_Game.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(BossHitCounter);

void BossHitCounter::OnEnable() {
    Boss_v2* boss = gameObject()->GetComponent<Boss_v2>();
    if (!boss || boss->hpUI) return;
    auto* ui = UIManagerBase::GetManager<UIManager_Game>();
    HpUI* counter = nullptr;
    if (!SpawnMaster::TrySpawnUI(HpUI::kPoolKey, engine::Vector3(0, 20, 0), counter, ui ? ui->MidCanvas() : nullptr)) return;
    counter->transform().SetLocalScale(engine::Vector3::One());
    counter->SetTarget(gameObject(), true);
    boss->hpUI = counter;
}

}  // namespace quorvane
