// The settings screen: a home dialog with the sound-effect switches (the
// current choice with a check mark and the chosen button's picture, the other
// with the plain one), a music switch wired in the scene to
// OnClickBGMOnOffBtn, the app version ("v" + version) and the first half of
// the backend player id, which the player can quote to support.
#pragma once
#include <string>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
}  // namespace engine

namespace quorvane {

class CustomButton;

class SettingUI : public UIBase {
public:
    // Designer-set.
    engine::Ref<CustomButton> sfxOnBtn;
    engine::ObjectRef sfxOnBtnCheckIcon;
    engine::Ref<CustomButton> sfxOffBtn;
    engine::ObjectRef sfxOffBtnCheckIcon;
    std::string sfxChosenSprite, sfxOtherSprite;  // the sound switches' pictures; empty keeps the scene's
    engine::Ref<engine::Label> idTxt;
    engine::Ref<engine::Label> appVersionTxt;

    CustomButton* SfxOnBtn() const { return sfxOnBtn.Get(); }
    engine::GameObject* SfxOnBtnCheckIcon() const { return sfxOnBtnCheckIcon.Get(); }
    CustomButton* SfxOffBtn() const { return sfxOffBtn.Get(); }
    engine::GameObject* SfxOffBtnCheckIcon() const { return sfxOffBtnCheckIcon.Get(); }
    engine::Label* IdTxt() const { return idTxt.Get(); }
    engine::Label* AppVersionTxt() const { return appVersionTxt.Get(); }

    // The id line: the first length div 2 characters of the player id.
    static std::string ShortPlayerId(const std::string& playerId);

    void Open() override;
    void Close() override;
    void UpdateUI();
    void OnClickSFXOnBtn();
    void OnClickSFXOffBtn();
    void OnClickBGMOnOffBtn();

    // Scene wiring may also call "OnClickBGMOnOffBtn" (the music switch).
    bool HasAction(std::string_view action) const override;
    void InvokeAction(std::string_view action) override;

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
};

}  // namespace quorvane
