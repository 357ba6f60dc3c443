#include "game/screens/TutorialUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/ui/UIWorldSpace.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(TutorialUI);

void TutorialUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("closeBtn", closeBtn);
    f("maskImgRtf", maskImgRtf);
    f("messageTxtRtf", messageTxtRtf);
    f("messageTxt", messageTxt);
    f("skipTxt", skipTxt);
}

engine::RectTransform* TutorialUI::MaskImgRtf() const { return maskImgRtf.Get(); }

void TutorialUI::SetData(float lockTimeValue, engine::Vector3 maskWorldPosValue, engine::Vector2 maskSizeValue,
                         engine::Vector3 messageWorldPosValue, const std::string& message,
                         std::function<void()> onCloseCallback) {
    // 1. What to show and what to run on closing.
    OnCloseCallBack = std::move(onCloseCallback);
    lockTime = lockTimeValue;
    maskWorldPos = maskWorldPosValue;
    maskSize = maskSizeValue;
    messageWorldPos = messageWorldPosValue;
    // 2. The window over the object, keeping its own z.
    if (engine::RectTransform* mask = maskImgRtf.Get()) {
        UIWorldSpace::PlaceAtWorldPos(*mask, maskWorldPos);
        mask->sizeDelta = maskSize;
    }
    // 3. The message, keeping its own z.
    engine::Label* txt = messageTxt.Get();
    engine::RectTransform* txtRt = txt ? txt->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (txtRt) UIWorldSpace::PlaceAtWorldPos(*txtRt, messageWorldPos);
    if (txt) txt->SetText(message);
    // 4. Where the message rests.
    if (txtRt) messageAnchoredPos = {txtRt->anchoredPosition.x, txtRt->anchoredPosition.y, 0};
}

void TutorialUI::Awake() {
    if (engine::Button* button = closeBtn.Get())
        button->onClick.AddListener([ref = engine::Ref<TutorialUI>(this)] {
            if (ref && !ref->isLocked) ref->closeRequested = true;
        });
}

void TutorialUI::LateUpdate() {
    // A tap taken by closeBtn closes the overlay after every per-frame step, so
    // the tap that closes it is not also a shot of the character it held.
    if (!closeRequested) return;
    closeRequested = false;
    OnClickCloseBtn();
}

void TutorialUI::KillTweens() {
    for (const engine::Tween& t : tweens) t.Kill();
    tweens.clear();
    unlockCall.Kill();
}

void TutorialUI::Open() {
    // Everything on real time: the overlay opens while the game clock is stopped.
    KillTweens();
    // 0 s: locked; the window at nothing, the message flat, low and transparent, no prompt.
    isLocked = true;
    closeRequested = false;
    ++openCount;
    UIBase::Open();
    engine::RectTransform* mask = maskImgRtf.Get();
    if (mask) mask->transform().SetLocalScale({0, 0, 0});
    engine::Label* txt = messageTxt.Get();
    engine::RectTransform* txtRt = txt ? txt->rectTransform() : nullptr;
    if (txt) {
        const engine::Vector3 scale = txt->transform().LocalScale();
        txt->transform().SetLocalScale({scale.x, 0, 0});
        engine::Color c = txt->color();
        c.a = 0;
        txt->SetColor(c);
    }
    if (txtRt) txtRt->anchoredPosition = {messageAnchoredPos.x, messageAnchoredPos.y - kMessageRiseFrom};
    if (engine::Label* skip = skipTxt.Get()) {
        skip->gameObject()->SetActive(false);
        engine::Color c = skip->color();
        c.a = 0;
        skip->SetColor(c);
    }
    engine::Ref<TutorialUI> self(this);
    // 0 -> 0.3 s: the window opens, then breathes.
    if (mask) {
        engine::Transform* t = &mask->transform();
        engine::Ref<engine::RectTransform> maskRef(mask);
        tweens.push_back(
            engine::DOScale(*t, 1.f, 0.3f).SetEase(engine::Ease::OutBack).SetUpdate(true).OnComplete([self, maskRef] {
                if (!self || !maskRef) return;
                self->tweens.push_back(engine::DOScale(maskRef->transform(), 1.05f, 2)
                                           .SetLoops(-1, engine::LoopType::Yoyo)
                                           .SetUpdate(true));
            }));
    }
    // 0.3 -> 0.7 s: the message rises into place, then floats.
    if (txt && txtRt) {
        const float restY = messageAnchoredPos.y;
        engine::Ref<engine::RectTransform> txtRef(txtRt);
        tweens.push_back(engine::DOScale(txt->transform(), engine::Vector3{1, 1, 1}, 0.4f)
                             .SetEase(engine::Ease::OutBack)
                             .SetDelay(0.3f)
                             .SetUpdate(true));
        tweens.push_back(engine::DOFade(*txt, 1.f, 0.4f).SetDelay(0.3f).SetUpdate(true));
        tweens.push_back(engine::DOAnchorPosY(*txtRt, restY, 0.4f)
                             .SetEase(engine::Ease::OutBack)
                             .SetDelay(0.3f)
                             .SetUpdate(true)
                             .OnComplete([self, txtRef, restY] {
                                 if (!self || !txtRef) return;
                                 self->tweens.push_back(engine::DOAnchorPosY(*txtRef, restY + 20, 4)
                                                            .SetLoops(-1, engine::LoopType::Yoyo)
                                                            .SetUpdate(true));
                             }));
    }
    // LockTime: the prompt fades in and blinks; taps count from now.
    unlockCall = engine::Tween::DelayedCall(lockTime, [self] {
        if (!self) return;
        if (engine::Label* skip = self->skipTxt.Get()) {
            skip->gameObject()->SetActive(true);
            engine::Ref<engine::Label> skipRef(skip);
            self->tweens.push_back(engine::DOFade(*skip, 1.f, 0.3f).SetUpdate(true).OnComplete([self, skipRef] {
                if (!self || !skipRef) return;
                self->tweens.push_back(
                    engine::DOFade(*skipRef, 0.f, 2).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true));
            }));
        }
        self->isLocked = false;
    });
}

void TutorialUI::Close() {
    const bool wasOpen = isOpened();
    KillTweens();
    UIBase::Close();
    if (wasOpen && OnCloseCallBack) {
        // A copy: the action may set new data on this overlay.
        std::function<void()> action = OnCloseCallBack;
        action();
    }
}

void TutorialUI::OnClickCloseBtn() {
    if (!isLocked) Close();
}

}  // namespace quorvane
