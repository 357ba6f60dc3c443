// The look of the home screen's time-reward button: a ready look (an
// overlay material that flashes once a second, on real time) and a cooldown
// look (grey, presses ignored by its owner). However often the ready look is
// asked for, one flash cycle runs.
#pragma once
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

class RewardBtn : public CustomButton {
public:
    static constexpr const char* kOverlayMaterial = "SpriteOverlay";
    static constexpr const char* kGrayScaleMaterial = "SpriteGrayScale";

    bool isCooltiming = false;
    bool isTouchEffecting = false;

    // The ready look; nothing when it is already on.
    void ShowTouchEffect();
    // The cooldown look; nothing when it is already on.
    void ShowCooltimeEffect();
    // The "_OverlayAmount" of the flash, as the flash cycle last set it.
    float OverlayAmount() const { return overlayAmount; }

protected:
    // The home screen hides the button between its pop-ins, which ends the flash
    // cycle's Routine; a button that comes back in its ready look flashes again.
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartFlashCycle();
    engine::Routine FlashCycle();
    engine::RoutineHandle flashCycle;
    float overlayAmount = 0;
    bool flashDone = false;
    engine::Tween flashTween;
};

}  // namespace quorvane
