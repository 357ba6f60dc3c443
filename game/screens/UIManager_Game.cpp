#include "game/screens/UIManager_Game.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Label.h"
#include "game/hud/IngameComboUI.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UserGoldUI.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/fx/Fx_ParticleTarget.h"
#include "game/gameplay/GameManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(UIManager_Game);

void UIManager_Game::VisitFields(engine::Fields& f) {
    UIManagerBase::VisitFields(f);
    f("midCanvas", midCanvas);
    f("ingameCurScoreTxt", ingameCurScoreTxt);
    f("ingameComboUI", ingameComboUI);
    f("effectChanceUI", effectChanceUI);
    f("tutorialUI", tutorialUI);
    f("userGoldUI", userGoldUI);
}

engine::Label* UIManager_Game::IngameCurScoreTxt() const { return ingameCurScoreTxt.Get(); }
::quorvane::IngameComboUI* UIManager_Game::IngameComboUI() const { return ingameComboUI.Get(); }
::quorvane::EffectChanceUI* UIManager_Game::EffectChanceUI() const { return effectChanceUI.Get(); }
::quorvane::TutorialUI* UIManager_Game::TutorialUI() const { return tutorialUI.Get(); }
::quorvane::UserGoldUI* UIManager_Game::UserGoldUI() const { return userGoldUI.Get(); }

// ---- Gold and score particles ----------------------------------------------

void UIManager_Game::ShowTakeParticle(const char* fxKey, engine::GameObject* target, engine::Vector3 worldPos,
                                      int amount, std::function<void(engine::Vector3)> onArrive) {
    // 1.
    if (amount <= 0) return;
    // 2.
    Fx_ParticleTarget* fx = nullptr;
    if (!SpawnMaster::TrySpawnFx(fxKey, worldPos, 0.f, fx)) return;
    // 3. One particle at a time, amount times, 0.05 s apart: exactly amount particles.
    if (engine::ParticleSystem* ps = fx->MainPs()) {
        engine::ParticleSystem::Burst burst;
        burst.time = 0;
        burst.count = 1;
        burst.cycles = amount;
        burst.interval = kTakeParticleInterval;
        burst.probability = 1;
        ps->emission.bursts.assign(1, burst);
        ps->SetMaxParticles(amount);
    }
    // 4.
    fx->SetFx(target, amount, kTakeParticleInterval, false, std::move(onArrive));
    fx->Play();
}

void UIManager_Game::ShowTakeGoldParticle(engine::Vector3 worldPos, int amount) {
    if (amount <= 0) return;
    ++takeGoldParticleCount;
    lastTakeGoldParticlePos = worldPos;
    ::quorvane::UserGoldUI* gold = UserGoldUI();
    engine::GameObject* icon = gold && gold->GoldIcon() ? gold->GoldIcon()->gameObject() : nullptr;
    engine::Ref<::quorvane::UserGoldUI> goldRef = gold;
    ShowTakeParticle("Fx_TakeGoldParticle", icon, worldPos, amount, [goldRef](engine::Vector3) {
        // 5. Each coin lands on the counter.
        AudioManager::PlaySfx("Gold_Hit_1");
        if (::quorvane::UserGoldUI* g = goldRef.Get()) {
            g->goldAmount += 1;
            g->UpdateUI(true);
        }
    });
}

void UIManager_Game::ShowTakeGoldParticle5(engine::Vector3 worldPos, int amount) {
    ::quorvane::UserGoldUI* gold = UserGoldUI();
    engine::GameObject* icon = gold && gold->GoldIcon() ? gold->GoldIcon()->gameObject() : nullptr;
    engine::Ref<::quorvane::UserGoldUI> goldRef = gold;
    ShowTakeParticle("Fx_TakeGoldParticle", icon, worldPos, amount, [goldRef](engine::Vector3) {
        AudioManager::PlaySfx("Gold_Hit_1");
        if (::quorvane::UserGoldUI* g = goldRef.Get()) {
            g->goldAmount += 5;
            g->UpdateUI(true);
        }
    });
}

void UIManager_Game::ShowTakeScoreParticle(engine::Vector3 worldPos, int amount) {
    engine::Label* score = IngameCurScoreTxt();
    ShowTakeParticle("Fx_TakeScoreParticle", score ? score->gameObject() : nullptr, worldPos, amount,
                     [](engine::Vector3) {
                         AudioManager::PlaySfx("Score_Hit_1");
                         if (GameManager* gm = GameManager::Instance()) gm->AddCurScore(1);
                     });
}

}  // namespace quorvane
