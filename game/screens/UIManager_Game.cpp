#include "game/screens/UIManager_Game.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Label.h"
#include "game/hud/IngameComboUI.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UserGoldUI.h"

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

void UIManager_Game::ShowTakeGoldParticle(engine::Vector3 worldPos, int amount) {
    if (amount <= 0) return;
    ++takeGoldParticleCount;
    lastTakeGoldParticlePos = worldPos;
    // The gold lands on the counter one coin at a time; without the flying
    // particle effect it lands at once.
    if (::quorvane::UserGoldUI* gold = UserGoldUI()) {
        gold->goldAmount += amount;
        gold->UpdateUI(true);
    }
}

}  // namespace quorvane
