// The look of the settings screen's music switch: its icon and caption follow
// the music setting whenever it changes, however it was changed. It only
// shows the setting; the switch's button calls SettingUI::OnClickBGMOnOffBtn.
// The captions are localization terms, read in the current language.
#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace quorvane {

class BGMOnOffLook : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Label> caption;
    std::string onSprite, offSprite;
    std::string onTerm, offTerm;  // localization keys of the two captions

    // Shows the current setting.
    void UpdateUI();

    void VisitFields(engine::Fields& f) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool shownOff = false;
    bool shown = false;
};

}  // namespace quorvane
