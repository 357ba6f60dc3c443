/*
 * Slides a text in from the right, holds it, slides it out to the left and closes the panel.
 * SetData must come before Open, which reads Duration to time the exit and the closing call. Awake
 * saves the text's resting position, from which both slides are measured. A caller can run
 * WaitClose to continue once the banner is gone.
 */
#include "game/hud/IngameStageUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/ui/UIWorldSpace.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameStageUI);

void IngameStageUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("stageTxt", stageTxt);
    f("Duration", Duration);
}

void IngameStageUI::Awake() {
    if (engine::Label* txt = stageTxt.Get()) {
        if (auto* rt = txt->rectTransform()) rt->Sync();
        stageTxtOriginPos = txt->transform().Position();
    }
}

void IngameStageUI::SetData(const std::string& stageName, float duration, bool isBoss) {
    if (engine::Label* txt = stageTxt.Get()) txt->SetText(stageName);
    Duration = duration;
    IsBoss = isBoss;
}

void IngameStageUI::KillTweens() {
    for (engine::Tween& t : tweens) t.Kill();
    closeCall.Kill();
}

void IngameStageUI::Open() {
    // Tweens from an earlier run would pull the text away from the start values set below.
    KillTweens();
    // 1. Shown, the text squeezed flat, off to the right and transparent.
    UIBase::Open();
    engine::Label* txt = stageTxt.Get();
    if (!txt) return;
    // At 100 pixels per unit this is 800: the text starts 800 to the right and leaves 800 to the
    // left.
    const float slide = kSlideUnits * UIWorldSpace::PixelsPerUnit(txt->rectTransform());
    const engine::Vector3 squeezed{0.5f, 0, 0};
    engine::Transform& t = txt->transform();
    t.SetLocalScale(squeezed);
    t.SetPosition(stageTxtOriginPos + engine::Vector3{slide, 0, 0});
    engine::Color c = txt->color();
    c.a = 0;
    txt->SetColor(c);
    // 2. In: all three at once.
    tweens[0] = engine::DOScale(t, engine::Vector3{1, 1, 1}, 0.3f).SetEase(engine::Ease::InExpo);
    tweens[1] = engine::DOMove(t, stageTxtOriginPos, 0.3f).SetEase(engine::Ease::InExpo);
    tweens[2] = engine::DOFade(*txt, 1.f, 0.3f).SetEase(engine::Ease::InExpo);
    // 3. Out, 0.4 s before the end.
    const float outAt = Duration - 0.4f > 0 ? Duration - 0.4f : 0;
    // With a Duration of 2 the exit runs from 1.6 to 1.9 s at normal game speed, just before the
    // panel closes. A Duration under 0.4 gives a delay of 0, not a negative one.
    tweens[3] = engine::DOScale(t, squeezed, 0.3f).SetEase(engine::Ease::InExpo).SetDelay(outAt);
    tweens[4] = engine::DOMove(t, stageTxtOriginPos - engine::Vector3{slide, 0, 0}, 0.3f)
                    .SetEase(engine::Ease::InExpo)
                    .SetDelay(outAt);
    tweens[5] = engine::DOFade(*txt, 0.f, 0.3f).SetEase(engine::Ease::InExpo).SetDelay(outAt);
    // 4. Closed after Duration of real time, whatever the game clock does.
    closeCall = engine::Tween::DelayedCall(Duration, [ref = engine::Ref<IngameStageUI>(this)] {
        if (ref) ref->Close();
    });
}

void IngameStageUI::Close() {
    // An early close also drops the pending timer, so Close does not run a second time on the
    // hidden panel.
    closeCall.Kill();
    UIBase::Close();
}

engine::Routine IngameStageUI::WaitClose() {
    co_await engine::NextFrame{};
    co_await engine::WaitWhile{[ref = engine::Ref<IngameStageUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
