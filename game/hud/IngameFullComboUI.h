// The full-combo celebration: shown for one second of game time after a
// stage won without a break in the combo; it flies its points as score
// particles to the running score.
#pragma once
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
}

namespace quorvane {

class IngameFullComboUI : public FullComboPanel {
public:
    static constexpr float kShowSeconds = 1;

    engine::Ref<engine::Label> comboTxt;  // designer-set
    int Combo = 0;
    int Score = 0;

    void SetData(int combo, int score) override;
    // Shows the panel with its sound, pop and score particles; closes after 1 s of game time.
    void Open() override;
    // Text := "FULL COMBO !!" with the points under it.
    void UpdateUI() override;
    // Ends once the panel is hidden (first test one frame after the start).
    engine::Routine WaitForClose() override;

    void VisitFields(engine::Fields& f) override;

private:
    engine::Routine Showing();
    engine::Tween popTween;
};

}  // namespace quorvane
