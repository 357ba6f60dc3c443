// The combo counter of play: opened on the first hit of a combo, popped on
// every hit, closed when the combo lapses.
#pragma once
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
}

namespace quorvane {

class IngameComboUI : public ComboPanel {
public:
    engine::Ref<engine::Label> comboTxt;  // designer-set
    int Combo = 0;
    int Score = 0;

    void SetData(int combo, int score) override;
    // Redraws the text and restarts its pop.
    void UpdateUI() override;
    // Ends once the panel is hidden (first test one frame after the start).
    engine::Routine WaitForClose();

    void VisitFields(engine::Fields& f) override;
};

}  // namespace quorvane
