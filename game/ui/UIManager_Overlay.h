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
#include "engine/scene/FieldList.h"
#include "game/ui/FlashUI.h"
#include "game/ui/MessageBoxUI.h"
#include "game/ui/ScreenLockUI.h"
#include "game/ui/UIManagerBase.h"

namespace quorvane {

class UIManager_Overlay : public UIManagerBase {
public:
    // --- designer-set: each line gives the field, its VisitFields entry and its accessor ---
#define QV_UIMANAGER_OVERLAY_FIELDS(REF, OBJECT, VALUE) \
    REF(quorvane::MessageBoxUI, msgBoxUI, MsgBoxUI)     \
    REF(quorvane::FlashUI, flashUI, FlashUI)            \
    REF(quorvane::ScreenLockUI, screenLockUI, ScreenLockUI)
    ENGINE_DECLARE_FIELDS(QV_UIMANAGER_OVERLAY_FIELDS)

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
};

}  // namespace quorvane
