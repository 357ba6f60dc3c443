/*
 * Keeps the amount apart from its drawing: SetData stores the number, and the label shows it only
 * after UpdateUI, so a caller changing the amount needs both, in that order.
 */
#include "game/screens/UserGoldUI.h"

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(UserGoldUI);

void UserGoldUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("goldIcon", goldIcon);
    f("goldAmountTxt", goldAmountTxt);
}

engine::Image* UserGoldUI::GoldIcon() const { return goldIcon.Get(); }
engine::Label* UserGoldUI::GoldAmountTxt() const { return goldAmountTxt.Get(); }

void UserGoldUI::SetData(int amount) { goldAmount = amount; }

void UserGoldUI::UpdateUI(bool playAnimation) {
    engine::Label* txt = goldAmountTxt.Get();
    if (!txt) return;
    txt->SetText(std::to_string(goldAmount));
    if (!playAnimation) return;
    // The running punch is killed first, so that two tweens don't drive the same scale; the new
    // one starts from 1.2.
    punchTween.Kill();
    txt->transform().SetLocalScale({1.2f, 1.2f, 1});
    punchTween = engine::DOScale(txt->transform(), 1.f, 0.1f).SetEase(engine::Ease::OutBack);
}

}  // namespace quorvane
