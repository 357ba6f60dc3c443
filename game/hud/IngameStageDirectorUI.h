// The stage line at the top of the screen during play: the game cycles write
// the stage reached into it ("Stage 7", with a BONUS or BOSS line under it).
#pragma once
#include <string>

#include "engine/scene/Handle.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
}

namespace quorvane {

class IngameStageDirectorUI : public StageDirectorPanel {
public:
    engine::Ref<engine::Label> stageNameTxt;  // designer-set

    void SetData(const std::string& stageName) override;

    void VisitFields(engine::Fields& f) override;
};

}  // namespace quorvane
