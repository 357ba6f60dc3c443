#include "game/gameplay/GoldArmy.h"

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/BulletAttackInfo_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(GoldArmy);

void GoldArmy::Attacked(const BulletAttackInfo_v2& attInfo) {
    GameManager* gm = GameManager::Instance();
    UserInfo* user = UserInfo::Instance();
    IGameScreen* ui = GameManager::GameUI();
    // 1. the hit counts for the boss, which puts a normal army where it struck
    if (Boss_v2* boss = OwnerBoss.Get()) boss->Attacked(attInfo);
    // 2. the coin: for the game and the player, and flying to the counter
    if (gm) gm->AddTakeGold(1);
    if (user) user->AddCoin(1);
    if (ui) ui->ShowTakeGoldParticle(attInfo.hitPos, 1);
    // 3. the hit effect
    Unit_v2::PlayOneTimeFx("Fx_Hit", transform().Position());
    // 4. the tutorial, only the first time
    if (!user || user->IsClearedTutorial(ETutorialFlag::IngameTutorial_3)) {
        DestroySelf();
        return;
    }
    TutorialPanel* tutorial = ui ? ui->TutorialUI() : nullptr;
    if (!tutorial) {
        engine::Log::Error("GoldArmy : no tutorial overlay to show \"Tutorial/3\"");
        DestroySelf();
        return;
    }
    // 5. the first gold army ever: the clock stops until the overlay is closed
    engine::Time::SetTimeScale(0);
    Character_v2* character = gm ? gm->Character.Get() : nullptr;
    if (character) character->IsLocked = true;
    engine::Localization* texts = engine::Localization::Current();
    const engine::Ref<GoldArmy> self(this);
    tutorial->SetData(2, transform().Position(), engine::Vector2(300, 300), engine::Vector3(0, -3, 0),
                      texts ? texts->Get("Tutorial/3") : std::string("Tutorial/3"), [self] {
                          NetworkManager::SetTutorialFlag(ETutorialFlag::IngameTutorial_3, nullptr);
                          if (UserInfo* profile = UserInfo::Instance()) profile->SaveToLocal();
                          engine::Time::SetTimeScale(1);
                          GameManager* manager = GameManager::Instance();
                          if (Character_v2* c = manager ? manager->Character.Get() : nullptr) c->IsLocked = false;
                          if (GoldArmy* army = self.Get()) army->DestroySelf();
                      });
    tutorial->Open();
}

}  // namespace quorvane
