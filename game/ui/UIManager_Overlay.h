// The overlay: the UI manager above all other UI that holds the screen lock,
// the message box and the flash, and offers static operations on them, so a
// caller needs no reference to anything. Each operation first fetches the
// overlay with UIManagerBase::GetManager<UIManager_Overlay>().
//
//   UIManager_Overlay::ShowScreenLockUI(0, 0.5f);   ...   UIManager_Overlay::HideScreenLockUI();
//   UIManager_Overlay::ShowMessageBoxUI(title, message, okLabel,
//                                       [] { UIManager_Overlay::GetMessageBoxUI()->Close(); });
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "game/ui/FlashUI.h"
#include "game/ui/MessageBoxUI.h"
#include "game/ui/ScreenLockUI.h"
#include "game/ui/UIManagerBase.h"

namespace quorvane {

class UIManager_Overlay : public UIManagerBase {
public:
    quorvane::MessageBoxUI* MsgBoxUI() const { return msgBoxUI.Get(); }
    quorvane::FlashUI* FlashUI() const { return flashUI.Get(); }
    quorvane::ScreenLockUI* ScreenLockUI() const { return screenLockUI.Get(); }

    // The message box panel (to pass its Close as an action, or close it from code); none without an overlay.
    static MessageBoxUI* GetMessageBoxUI();
    // MessageBoxUI::SetData with the same arguments, then Open.
    static void ShowMessageBoxUI(const std::string& title, const std::string& message,
                                 std::optional<std::string> yesBtnLabel, MessageBoxUI::Action onYesBtnClick,
                                 std::optional<std::string> noBtnLabel = std::nullopt,
                                 MessageBoxUI::Action onNoBtnClick = {}, bool activeCloseBtn = false);
    // ScreenLockUI::SetData(delay, time), then Open.
    static void ShowScreenLockUI(float delay, float time);
    // The lock's message text, whether or not the lock is open (closing clears it).
    static void SetScreenLockUIMessage(const std::string& msg);
    static void HideScreenLockUI();
    // FlashUI::SetData(flashColor, duration), then Open.
    static void ShowFlashUI(engine::Color flashColor, float duration);

    void VisitFields(engine::Fields& f) override;

protected:
    // The overlay created last stays: every other one is destroyed.
    void Awake() override;

private:
    static UIManager_Overlay* Get(const char* operation);

    engine::Ref<quorvane::MessageBoxUI> msgBoxUI;
    engine::Ref<quorvane::FlashUI> flashUI;
    engine::Ref<quorvane::ScreenLockUI> screenLockUI;
};

}  // namespace quorvane
