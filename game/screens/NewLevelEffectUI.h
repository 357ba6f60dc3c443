// The new-level effect panel: after a level-up it presents one passive level
// effect: the icon pops in, then the title and the effect's name, and after
// 2 seconds (real time) a confirm button that closes the panel.
#pragma once
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class NewLevelEffectUI : public NewLevelPanel {
public:
    static constexpr float kConfirmDelay = 2;

    // Designer-set.
    engine::Ref<engine::RectTransform> foreUIRtf;
    engine::Ref<engine::Label> titleTxt;
    engine::Ref<engine::Image> effectImg;
    engine::Ref<engine::Label> effectName;
    engine::Ref<CustomButton> confirmBtn;
    engine::Ref<engine::Label> confirmBtnLabel;

    EEffectType EffectType = EEffectType::SecondAttack;

    engine::RectTransform* ForeUIRtf() const { return foreUIRtf.Get(); }
    engine::Label* TitleTxt() const { return titleTxt.Get(); }
    engine::Image* EffectImg() const { return effectImg.Get(); }
    engine::Label* EffectName() const { return effectName.Get(); }
    CustomButton* ConfirmBtn() const { return confirmBtn.Get(); }
    engine::Label* ConfirmBtnLabel() const { return confirmBtnLabel.Get(); }

    void SetData(EEffectType effectType) override;
    // Icon := the effect's sprite; name := the text of "Skill/<id>_Name".
    void UpdateUI() override;
    void Open() override;
    void Close() override;
    // Waits one frame, then until the panel is no longer active.
    engine::Routine WaitForClose();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void KillTweens();
    std::vector<engine::Tween> tweens;
};

}  // namespace quorvane
