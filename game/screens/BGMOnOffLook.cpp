/*
 * Draws the icon and caption of a music switch from the saved setting, polling it each Update and
 * redrawing when it differs from the value drawn last.
 */
#include "game/screens/BGMOnOffLook.h"

#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameSettingManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(BGMOnOffLook);

void BGMOnOffLook::VisitFields(engine::Fields& f) {
    f("icon", icon);
    f("caption", caption);
    f("onSprite", onSprite);
    f("offSprite", offSprite);
    f("onTerm", onTerm);
    f("offTerm", offTerm);
}

void BGMOnOffLook::OnEnable() { UpdateUI(); }

// The setting can change from the switch or elsewhere: a changed value is redrawn once.
void BGMOnOffLook::Update() {
    // Until the first draw, shownOff is only its default, so shown forces a draw even when the
    // setting happens to equal it.
    if (!shown || GameSettingManager::IsOffBGM() != shownOff) UpdateUI();
}

void BGMOnOffLook::UpdateUI() {
    // Recorded before the null checks, so a missing icon or caption does not cause a redraw every
    // frame.
    shownOff = GameSettingManager::IsOffBGM();
    shown = true;
    if (engine::Image* img = icon.Get()) img->SetSprite(shownOff ? offSprite : onSprite);
    if (engine::Label* label = caption.Get()) label->SetText(engine::Localization::Term(shownOff ? offTerm : onTerm));
}

}  // namespace quorvane
