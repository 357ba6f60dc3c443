// One choice of the settings screen for a setting of the player's settings
// file (game/core/PlayerSettings): a language button ("language" with the
// value "ko", "en" or "system") or a switch ("fullscreen", "reducedMotion",
// "largerText", value "toggle"). Put it beside the CustomButton it answers:
// a click sets the setting and keeps the file at once. Its look follows the
// setting however it changed (F11, another button): the check mark shows on
// the chosen language and on a switch that is on, and the button's picture is
// `onSprite` then, else `offSprite`.
#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class Image;
}

namespace quorvane {

class SettingChoice : public engine::Component {
public:
    // Designer-set.
    std::string setting;  // "language", "fullscreen", "reducedMotion", "largerText"
    std::string value;    // a language: "ko", "en", "system"; a switch: "toggle"
    engine::ObjectRef checkIcon;
    engine::Ref<engine::Image> image;
    std::string onSprite, offSprite;

    // Whether the setting stands at this choice (a switch: is on).
    bool Chosen() const;
    void OnClick();
    void UpdateUI();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void OnEnable() override { UpdateUI(); }
    void Update() override;

private:
    bool shown = false;
    bool shownChosen = false;
};

}  // namespace quorvane
