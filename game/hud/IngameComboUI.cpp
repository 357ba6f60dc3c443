/*
 * Shows the running combo and its points as one label that pops on each redraw. SetData only
 * stores the numbers, so UpdateUI has to follow it before they appear.
 */
#include "game/hud/IngameComboUI.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameComboUI);

void IngameComboUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("comboTxt", comboTxt);
}

void IngameComboUI::SetData(int combo, int score) {
    Combo = combo;
    Score = score;
}

void IngameComboUI::UpdateUI() {
    engine::Label* txt = comboTxt.Get();
    if (!txt) return;
    // 1. The text, with the points on a second line when there are any.
    if (Score <= 0) txt->SetText("Combo " + std::to_string(Combo));
    else
        txt->SetText("Combo " + std::to_string(Combo) + "\n\r<size=70%><color=white>+" + std::to_string(Score) +
                     "</color></size>");
    // 2. The pop.
    txt->transform().SetLocalScale({0, 0, 0});
    // The scale was just set to zero, so each redraw grows from nothing.
    engine::DOScale(txt->transform(), 1.f, 0.6f).SetEase(engine::Ease::OutElastic);
}

engine::Routine IngameComboUI::WaitForClose() {
    co_await engine::NextFrame{};
    // The handle is tested before use, so the wait also ends if the panel is destroyed while open.
    co_await engine::WaitWhile{[ref = engine::Ref<IngameComboUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
