/*
 * Puts the text it is given on the stage label as it stands; with no label bound, the text is
 * dropped and not kept for later.
 */
#include "game/hud/IngameStageDirectorUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Label.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameStageDirectorUI);

void IngameStageDirectorUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("stageNameTxt", stageNameTxt);
}

void IngameStageDirectorUI::SetData(const std::string& stageName) {
    if (engine::Label* txt = stageNameTxt.Get()) txt->SetText(stageName);
}

}  // namespace quorvane
