/*
 * Pops a label up with a sound, sends score particles off and closes the panel from a routine.
 * SetData stores the numbers without touching the label, so it has to run before UpdateUI and
 * Open, which both read Score. WaitForClose lets a caller wait for the end.
 */
#include "game/hud/IngameFullComboUI.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"
#include "game/fx/AudioManager.h"
#include "game/fx/Fx_ParticleTarget.h"
#include "game/gameplay/GameManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameFullComboUI);

void IngameFullComboUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("comboTxt", comboTxt);
}

void IngameFullComboUI::SetData(int combo, int score) {
    Combo = combo;
    Score = score;
}

void IngameFullComboUI::UpdateUI() {
    if (engine::Label* txt = comboTxt.Get())
        txt->SetText("FULL COMBO !!\n\r<material=\"BMJUA_ttf Material - Combo\"><size=70%><color=white>+" +
                     std::to_string(Score) + "</color></size>");
}

void IngameFullComboUI::Open() {
    // 1. Shown, with its sound.
    UIBase::Open();
    AudioManager::PlaySfx("FullCombo_1");
    // 2. The pop.
    if (engine::Label* txt = comboTxt.Get()) {
        // Keeps a pop from an earlier Open from scaling the label alongside the new one.
        popTween.Kill();
        txt->transform().SetLocalScale({3, 3, 3});
        popTween = engine::DOScale(txt->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutBack);
    }
    // 3. The points fly to the running score.
    if (IGameScreen* ui = GameManager::GameUI())
        ui->ShowTakeScoreParticle(Fx_ParticleTarget::WorldPositionOf(gameObject()), Score);
    // 4. One second of game time, then closed.
    StopAllRoutines();
    // Started after the stop above, so a timer left from an earlier Open cannot close the reopened
    // panel early.
    StartRoutine(Showing());
}

engine::Routine IngameFullComboUI::Showing() {
    co_await engine::WaitSeconds{kShowSeconds};
    Close();
}

engine::Routine IngameFullComboUI::WaitForClose() {
    co_await engine::NextFrame{};
    // The handle is tested first, so the wait also ends when the panel is gone.
    co_await engine::WaitWhile{[ref = engine::Ref<IngameFullComboUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
