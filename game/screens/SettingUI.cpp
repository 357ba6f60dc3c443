/*
 * Runs the settings screen: Open fills in the version and id labels and UpdateUI draws the sound
 * switches. The state lives in GameSettingManager, not here: each click handler writes it there
 * and then calls UpdateUI, which reads it back. The sound buttons are wired by listeners in Awake,
 * while the music switch arrives by name through HasAction and InvokeAction. Open and Close must
 * stay paired, as each adds or removes one entry in UIManager_Game's list of open dialogs.
 */
#include "game/screens/SettingUI.h"

#include "engine/platform/Platform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameSettingManager.h"
#include "game/profile/UserInfo.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(SettingUI);

namespace {

// Compared with the name wired in the scene, so changing it here alone would disconnect the music
// switch.
constexpr std::string_view kBGMOnOffAction = "OnClickBGMOnOffBtn";

// Eases the background to its usual tint and mask over `duration` seconds, as the false asks for
// tweens instead of an immediate change. Without a game UI manager it does nothing.
void ChangeBackground(float duration) {
    if (UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>())
        ui->ChangeBGMaterialMaskAmount(duration, false, 0.01f, EStageType::Normal, 0.15f);
}

}  // namespace

void SettingUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("sfxOnBtn", sfxOnBtn);
    f("sfxOnBtnCheckIcon", sfxOnBtnCheckIcon);
    f("sfxOffBtn", sfxOffBtn);
    f("sfxOffBtnCheckIcon", sfxOffBtnCheckIcon);
    f("sfxChosenSprite", sfxChosenSprite);
    f("sfxOtherSprite", sfxOtherSprite);
    f("idTxt", idTxt);
    f("appVersionTxt", appVersionTxt);
}

void SettingUI::Awake() {
    engine::Ref<SettingUI> self(this);
    if (CustomButton* b = sfxOnBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickSFXOnBtn();
        });
    if (CustomButton* b = sfxOffBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickSFXOffBtn();
        });
}

// The division rounds down: 16 characters give the first 8, 5 give 2, and an id of one character
// or none gives an empty string.
std::string SettingUI::ShortPlayerId(const std::string& playerId) { return playerId.substr(0, playerId.size() / 2); }

void SettingUI::Open() {
    UIManager_Game::EnqueueOpenedUI(this);
    const engine::Platform* platform = engine::Platform::Current();
    if (engine::Label* version = appVersionTxt.Get())
        version->SetText("v" + (platform ? platform->AppVersion() : std::string()));
    const UserInfo* user = UserInfo::Instance();
    // Without a profile the line is blanked, so no text from the scene or an earlier opening
    // remains.
    if (engine::Label* id = idTxt.Get()) id->SetText(user ? ShortPlayerId(user->PlayfabID) : std::string());
    UIBase::Open();
    ChangeBackground(0.2f);
    UpdateUI();
}

void SettingUI::Close() {
    ChangeBackground(0.4f);
    UIBase::Close();
    // Takes no argument and drops the front entry of the list, so a Close without its Open would
    // remove another dialog's entry.
    UIManager_Game::DequeueOpenedUI();
}

void SettingUI::UpdateUI() {
    const bool off = GameSettingManager::IsOffSFX();
    // Both marks follow the one flag in opposite ways, so the two switches cannot both look
    // chosen.
    if (engine::GameObject* check = sfxOnBtnCheckIcon.Get()) check->SetActive(!off);
    if (engine::GameObject* check = sfxOffBtnCheckIcon.Get()) check->SetActive(off);
    // The chosen switch looks chosen, the other plain, whichever way the setting went.
    auto look = [this](CustomButton* button, bool chosen) {
        const std::string& sprite = chosen ? sfxChosenSprite : sfxOtherSprite;
        // With no sprite name the button keeps the picture it has.
        if (!button || sprite.empty()) return;
        if (engine::Image* img = button->gameObject()->GetComponent<engine::Image>()) img->SetSprite(sprite);
    };
    look(sfxOnBtn.Get(), !off);
    look(sfxOffBtn.Get(), off);
}

void SettingUI::OnClickSFXOnBtn() {
    GameSettingManager::SetIsOffSFX(false);
    UpdateUI();
}

void SettingUI::OnClickSFXOffBtn() {
    GameSettingManager::SetIsOffSFX(true);
    UpdateUI();
}

void SettingUI::OnClickBGMOnOffBtn() {
    // One switch serves both directions, so it inverts the stored value, unlike the sound buttons,
    // which each set a fixed one.
    GameSettingManager::SetIsOffBGM(!GameSettingManager::IsOffBGM());
    UpdateUI();
}

bool SettingUI::HasAction(std::string_view action) const {
    // Other names go on to UIBase, here and in InvokeAction, so its own actions keep working; the
    // two methods must accept the same names.
    return action == kBGMOnOffAction || UIBase::HasAction(action);
}

void SettingUI::InvokeAction(std::string_view action) {
    if (action == kBGMOnOffAction) OnClickBGMOnOffBtn();
    else UIBase::InvokeAction(action);
}

}  // namespace quorvane
