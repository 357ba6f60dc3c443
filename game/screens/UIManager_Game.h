// The UI manager of the game scene: owns the panels of the home screen and of
// play, and the running score text. Found with UIManagerBase::GetManager.
// This build carries what play needs: the middle layer for the floating hit
// counters, the score text, the combo panel, the effect-chance banner, the
// tutorial overlay, the gold counter and the gold particles.
#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIManagerBase.h"

namespace engine {
class Label;
}

namespace quorvane {

class IngameComboUI;
class EffectChanceUI;
class TutorialUI;
class UserGoldUI;

class UIManager_Game : public UIManagerBase {
public:
    EGameUIMode GameUIMode = EGameUIMode::Home;

    // Designer-set.
    engine::ObjectRef midCanvas;
    engine::Ref<engine::Label> ingameCurScoreTxt;
    engine::Ref<::quorvane::IngameComboUI> ingameComboUI;
    engine::Ref<::quorvane::EffectChanceUI> effectChanceUI;
    engine::Ref<::quorvane::TutorialUI> tutorialUI;
    engine::Ref<::quorvane::UserGoldUI> userGoldUI;

    engine::GameObject* MidCanvas() const { return midCanvas.Get(); }
    engine::Label* IngameCurScoreTxt() const;
    ::quorvane::IngameComboUI* IngameComboUI() const;
    ::quorvane::EffectChanceUI* EffectChanceUI() const;
    ::quorvane::TutorialUI* TutorialUI() const;
    ::quorvane::UserGoldUI* UserGoldUI() const;

    // Gold and score particles: amount particles fly from worldPos to the gold
    // counter (worth 1 or 5 gold each) or to the score text (1 point each);
    // nothing when amount <= 0.
    void ShowTakeGoldParticle(engine::Vector3 worldPos, int amount);
    void ShowTakeGoldParticle5(engine::Vector3 worldPos, int amount);
    void ShowTakeScoreParticle(engine::Vector3 worldPos, int amount);
    static constexpr float kTakeParticleInterval = 0.05f;
    // Observed by tests: the calls of ShowTakeGoldParticle that carried gold.
    int TakeGoldParticleCount() const { return takeGoldParticleCount; }
    engine::Vector3 LastTakeGoldParticlePos() const { return lastTakeGoldParticlePos; }

    void VisitFields(engine::Fields& f) override;

private:
    void ShowTakeParticle(const char* fxKey, engine::GameObject* target, engine::Vector3 worldPos, int amount,
                          std::function<void(engine::Vector3)> onArrive);
    int takeGoldParticleCount = 0;
    engine::Vector3 lastTakeGoldParticlePos{0, 0, 0};
};

}  // namespace quorvane
