#include "game/screens/TutorialUI.h"

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(TutorialUI);

namespace {

// Puts a UI element over a place of the game's scene (through the game camera
// when the element is on a canvas), keeping its own z.
void PlaceAtWorldPos(engine::RectTransform& rt, engine::Vector3 world) {
    engine::Vector2 canvasPoint;
    engine::Canvas* canvas = rt.GetCanvas();
    if (canvas && canvas->WorldToCanvasPoint(world, canvasPoint)) {
        rt.SetCanvasPosition(canvasPoint);
        return;
    }
    const engine::Vector3 at = rt.transform().Position();
    rt.transform().SetPosition({world.x, world.y, at.z});
}

}  // namespace

void TutorialUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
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
        PlaceAtWorldPos(*mask, maskWorldPos);
        mask->sizeDelta = maskSize;
    }
    // 3. The message, keeping its own z.
    engine::Label* txt = messageTxt.Get();
    engine::RectTransform* txtRt = txt ? txt->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (txtRt) PlaceAtWorldPos(*txtRt, messageWorldPos);
    if (txt) txt->SetText(message);
    // 4. Where the message rests.
    if (txtRt) messageAnchoredPos = {txtRt->anchoredPosition.x, txtRt->anchoredPosition.y, 0};
}

void TutorialUI::Open() {
    // Taps are ignored until LockTime seconds of real time have passed; then the prompt shows.
    isLocked = true;
    ++openCount;
    UIBase::Open();
    if (engine::Label* skip = skipTxt.Get()) skip->gameObject()->SetActive(false);
    unlockCall.Kill();
    unlockCall = engine::Tween::DelayedCall(lockTime, [ref = engine::Ref<TutorialUI>(this)] {
        if (!ref) return;
        if (engine::Label* skip = ref->skipTxt.Get()) skip->gameObject()->SetActive(true);
        ref->isLocked = false;
    });
}

void TutorialUI::Close() {
    const bool wasOpen = isOpened();
    unlockCall.Kill();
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

void TutorialUI::LateUpdate() {
    // The overlay covers the whole screen: any tap is a tap on it. Taken after
    // every per-frame step, so the tap that closes the overlay is not also a
    // shot of the character it held.
    if (engine::Input::PointerDown()) OnClickCloseBtn();
}

}  // namespace quorvane
