/*
 * Presents one level effect: the icon, title and name pop in, then a confirm button appears whose
 * caption pulses until the panel closes. SetData chooses the effect, UpdateUI fills in its icon
 * and name, and Open resets the look and starts the animation. The confirm button calls Close,
 * which also ends the wait of a routine in WaitForClose. All animations are kept in tweens, so
 * that Open and Close can stop them through KillTweens.
 */
#include "game/screens/NewLevelEffectUI.h"

#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/core/GLOBAL.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(NewLevelEffectUI);

void NewLevelEffectUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("foreUIRtf", foreUIRtf);
    f("titleTxt", titleTxt);
    f("effectImg", effectImg);
    f("effectName", effectName);
    f("confirmBtn", confirmBtn);
    f("confirmBtnLabel", confirmBtnLabel);
}

void NewLevelEffectUI::Awake() {
    if (CustomButton* b = confirmBtn.Get())
        b->onClick.AddListener([ref = engine::Ref<NewLevelEffectUI>(this)] {
            if (ref) ref->Close();
        });
}

void NewLevelEffectUI::SetData(EEffectType effectType) { EffectType = effectType; }

void NewLevelEffectUI::UpdateUI() {
    // One id gives both the sprite name and the key of the effect's name.
    const std::string id = GLOBAL::GetLevelEffectID(EffectType);
    if (engine::Image* img = effectImg.Get()) img->SetSprite(id);
    if (engine::Label* name = effectName.Get()) name->SetText(engine::Localization::Term("Skill/" + id + "_Name"));
}

void NewLevelEffectUI::KillTweens() {
    // Killing comes before clearing, since the endless caption pulse can be stopped only through
    // its handle.
    for (const engine::Tween& t : tweens) t.Kill();
    tweens.clear();
}

void NewLevelEffectUI::Open() {
    KillTweens();
    // 0 s: the button hidden, everything else at nothing and transparent.
    if (CustomButton* b = confirmBtn.Get()) b->gameObject()->SetActive(false);
    UIBase::Open();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(true);
    // Takes the base type so that it serves the image and the labels alike. The tint is kept and
    // only the alpha goes to zero.
    auto hide = [](engine::Graphic* g) {
        if (!g) return;
        g->transform().SetLocalScale({0, 0, 0});
        engine::Color c = g->color();
        c.a = 0;
        g->SetColor(c);
    };
    hide(effectImg.Get());
    hide(titleTxt.Get());
    hide(effectName.Get());
    // The caption loses only its alpha, not its scale, because the later animation fades it
    // without scaling it.
    if (engine::Label* caption = confirmBtnLabel.Get()) {
        engine::Color c = caption->color();
        c.a = 0;
        caption->SetColor(c);
    }
    // The icon, the title and the name pop in one after another, on real time.
    auto popIn = [this](engine::Graphic* g, float at) {
        if (!g) return;
        tweens.push_back(
            engine::DOScale(g->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetDelay(at).SetUpdate(true));
        tweens.push_back(engine::DOFade(*g, 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetDelay(at).SetUpdate(true));
    };
    // Each pop-in lasts 0.3 seconds: the icon runs from 0 to 0.3, the title from 0.4 to 0.7 and
    // the name from 0.6 to 0.9.
    popIn(effectImg.Get(), 0);
    popIn(titleTxt.Get(), 0.4f);
    popIn(effectName.Get(), 0.6f);
    // 2 s: the confirm button, its caption fading in and then pulsing.
    tweens.push_back(engine::Tween::DelayedCall(kConfirmDelay, [ref = engine::Ref<NewLevelEffectUI>(this)] {
        // The delayed call may find the panel destroyed or closed, and then must not show the
        // button.
        if (!ref || !ref->isOpened()) return;
        if (CustomButton* b = ref->confirmBtn.Get()) b->gameObject()->SetActive(true);
        engine::Label* caption = ref->confirmBtnLabel.Get();
        if (!caption) return;
        engine::Ref<engine::Label> captionRef(caption);
        ref->tweens.push_back(
            engine::DOFade(*caption, 1.f, 0.5f)
                .SetEase(engine::Ease::OutCubic)
                .SetUpdate(true)
                .OnComplete([ref, captionRef] {
                    if (!ref || !captionRef) return;
                    // Begins after the fade-in, as both drive the same alpha. It goes from 1 to 0
                    // and back, half a second each way, until KillTweens.
                    ref->tweens.push_back(
                        engine::DOFade(*captionRef, 0.f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true));
                }));
    }));
}

void NewLevelEffectUI::Close() {
    // Stopped first, so the delayed confirm step cannot act on a closed panel.
    KillTweens();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(false);
    UIBase::Close();
}

engine::Routine NewLevelEffectUI::WaitForClose() {
    // One frame passes before the first test, so an Open made later in the frame that started the
    // routine is still noticed.
    co_await engine::NextFrame{};
    // A destroyed panel makes the Ref null and the condition false, so the waiting routine goes on
    // instead of hanging.
    co_await engine::WaitWhile{[ref = engine::Ref<NewLevelEffectUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
