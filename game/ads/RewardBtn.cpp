#include "game/ads/RewardBtn.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(RewardBtn);

void RewardBtn::ShowTouchEffect() {
    if (isTouchEffecting) return;
    isCooltiming = false;
    isTouchEffecting = true;
    if (engine::Image* img = image()) img->SetMaterial(kOverlayMaterial);
    StartFlashCycle();
}

// A cycle left waiting by a cooldown that came and went within its wait would
// wake to the ready look again: it is stopped, so only the new one runs.
void RewardBtn::StartFlashCycle() {
    StopRoutine(flashCycle);
    flashTween.Kill();
    flashCycle = StartRoutine(FlashCycle());
}

void RewardBtn::ShowCooltimeEffect() {
    if (isCooltiming) return;
    isCooltiming = true;
    isTouchEffecting = false;  // the flash cycle ends at its next step
    flashTween.Kill();
    if (engine::Image* img = image()) img->SetMaterial(kGrayScaleMaterial);
}

void RewardBtn::OnEnable() {
    CustomButton::OnEnable();
    if (isTouchEffecting) StartFlashCycle();
}

void RewardBtn::OnDisable() {
    CustomButton::OnDisable();
    flashTween.Kill();
}

engine::Routine RewardBtn::FlashCycle() {
    while (isTouchEffecting) {
        co_await engine::WaitRealSeconds{0.4f};
        if (!isTouchEffecting) break;
        overlayAmount = 0;
        flashDone = false;
        engine::Ref<RewardBtn> self(this);
        flashTween = engine::Tween::To([self] { return self ? self->overlayAmount : 0.f; },
                                       [self](float v) {
                                           if (!self) return;
                                           self->overlayAmount = v;
                                           // The button's picture draws its flash with this amount.
                                           if (engine::Image* img = self->image())
                                               img->SetMaterialFloat("_OverlayAmount", v);
                                       },
                                       0.2f, 0.6f)
                         .SetEase(engine::Ease::InFlash, 4)
                         .SetUpdate(true)
                         .SetLink(gameObject())
                         .OnKill([self] {
                             if (self) self->flashDone = true;
                         });
        while (!flashDone) co_await engine::NextFrame{};
    }
}

}  // namespace quorvane
