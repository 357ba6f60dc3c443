/*
 * Carries out the static overlay calls for the message box, the screen lock and the flash on
 * whichever overlay the scene holds. A call looks the overlay up through Get, then takes the panel
 * from its designer-set field; if either is missing, the call ends without effect. The Show calls
 * hand the panel its data first and open it afterwards. No panel pointer is kept between calls.
 */
#include "game/ui/UIManager_Overlay.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/core/PlayerSettings.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(UIManager_Overlay);

void UIManager_Overlay::VisitFields(engine::Fields& f) {
    UIManagerBase::VisitFields(f);
    ENGINE_VISIT_FIELDS(QV_UIMANAGER_OVERLAY_FIELDS, f)
}

#define ENGINE_FIELD_OWNER UIManager_Overlay
ENGINE_DEFINE_FIELD_ACCESSORS(QV_UIMANAGER_OVERLAY_FIELDS)
#undef ENGINE_FIELD_OWNER

void UIManager_Overlay::Awake() {
    // If the search returns overlays A and B and this is B, the whole game object of A goes, not
    // just its component. An overlay that finds only itself destroys nothing.
    std::vector<UIManager_Overlay*> overlays = scene().FindComponents<UIManager_Overlay>();
    if (overlays.size() >= 2)
        for (UIManager_Overlay* other : overlays)
            if (other != this) scene().Destroy(other->gameObject());
    // Surviving scene loads needs no marking: the game has one scene and never loads another.
}

// The overlay, or none with a report: every Part expects it in the scene, and
// a missing one must not take the game down with it.
UIManager_Overlay* UIManager_Overlay::Get(const char* operation) {
    UIManager_Overlay* overlay = GetManager<UIManager_Overlay>();
    if (!overlay) engine::ReportProblem(std::string("UIManager_Overlay.") + operation + ": no overlay in the scene");
    return overlay;
}

MessageBoxUI* UIManager_Overlay::GetMessageBoxUI() {
    // Null comes back both for a missing overlay, which Get reports, and for an unset msgBoxUI
    // field, which is not reported here.
    UIManager_Overlay* overlay = Get("GetMessageBoxUI");
    return overlay ? overlay->MsgBoxUI() : nullptr;
}

void UIManager_Overlay::ShowMessageBoxUI(const std::string& title, const std::string& message,
                                         std::optional<std::string> yesBtnLabel, MessageBoxUI::Action onYesBtnClick,
                                         std::optional<std::string> noBtnLabel, MessageBoxUI::Action onNoBtnClick,
                                         bool activeCloseBtn) {
    UIManager_Overlay* overlay = Get("ShowMessageBoxUI");
    quorvane::MessageBoxUI* box = overlay ? overlay->MsgBoxUI() : nullptr;
    if (!box) return;
    box->SetData(title, message, std::move(yesBtnLabel), std::move(onYesBtnClick), std::move(noBtnLabel),
                 std::move(onNoBtnClick), activeCloseBtn);
    box->Open();
}

void UIManager_Overlay::ShowScreenLockUI(float delay, float time) {
    UIManager_Overlay* overlay = Get("ShowScreenLockUI");
    // The type needs its namespace here: inside the class the plain name ScreenLockUI means the
    // accessor. FlashUI below is the same.
    quorvane::ScreenLockUI* lock = overlay ? overlay->ScreenLockUI() : nullptr;
    if (!lock) return;
    lock->SetData(delay, time);
    lock->Open();
}

void UIManager_Overlay::SetScreenLockUIMessage(const std::string& msg) {
    UIManager_Overlay* overlay = Get("SetScreenLockUIMessage");
    quorvane::ScreenLockUI* lock = overlay ? overlay->ScreenLockUI() : nullptr;
    // The overlay, the lock and its label may each be missing; the text is then dropped.
    if (engine::Label* text = lock ? lock->MessageTxt() : nullptr) text->SetText(msg);
}

void UIManager_Overlay::HideScreenLockUI() {
    UIManager_Overlay* overlay = Get("HideScreenLockUI");
    if (quorvane::ScreenLockUI* lock = overlay ? overlay->ScreenLockUI() : nullptr) lock->Close();
}

void UIManager_Overlay::ShowFlashUI(engine::Color flashColor, float duration) {
    // Checked before Get, so with reduced motion there is no overlay lookup and no report of a
    // missing one.
    if (PlayerSettings::ReducedMotion()) return;  // a player who asked for less motion gets no screen flash
    UIManager_Overlay* overlay = Get("ShowFlashUI");
    quorvane::FlashUI* flash = overlay ? overlay->FlashUI() : nullptr;
    if (!flash) return;
    flash->SetData(flashColor, duration);
    flash->Open();
}

}  // namespace quorvane
