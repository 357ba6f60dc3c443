/*
 * Ties a button to the one player setting named by `setting`. A click writes the setting, saves it
 * and redraws; Update compares the live setting with the look last drawn and redraws on a
 * difference, so a change made elsewhere shows without any notification. `shown` and `shownChosen`
 * hold that last look.
 */
#include "game/screens/SettingChoice.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "game/core/PlayerSettings.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(SettingChoice);

void SettingChoice::VisitFields(engine::Fields& f) {
    f("setting", setting);
    f("value", value);
    f("checkIcon", checkIcon);
    f("image", image);
    f("onSprite", onSprite);
    f("offSprite", offSprite);
}

void SettingChoice::Awake() {
    // The listener holds a Ref and tests it at click time, so a click that outlives this component
    // does nothing.
    if (CustomButton* button = gameObject()->GetComponent<CustomButton>())
        button->onClick.AddListener([self = engine::Ref<SettingChoice>(this)] {
            if (self) self->OnClick();
        });
}

bool SettingChoice::Chosen() const {
    if (setting == "language") {
        const std::string current = PlayerSettings::Language();
        // An empty stored language stands for "system"; any other value must match exactly, so
        // "ko" is chosen only when "ko" is stored.
        return value == "system" ? current.empty() : current == value;
    }
    if (setting == "fullscreen") return PlayerSettings::Fullscreen();
    if (setting == "reducedMotion") return PlayerSettings::ReducedMotion();
    if (setting == "largerText") return PlayerSettings::LargerText();
    return false;
}

void SettingChoice::OnClick() {
    // An unknown setting name returns before Save, leaving both the file and the look alone.
    if (setting == "language") PlayerSettings::SetLanguage(value);
    else if (setting == "fullscreen") PlayerSettings::SetFullscreen(!PlayerSettings::Fullscreen());
    else if (setting == "reducedMotion") PlayerSettings::SetReducedMotion(!PlayerSettings::ReducedMotion());
    else if (setting == "largerText") PlayerSettings::SetLargerText(!PlayerSettings::LargerText());
    else return;
    PlayerSettings::Save();  // a failure is reported there; the setting holds for this run
    UpdateUI();
}

void SettingChoice::Update() {
    // `shown` forces the first draw, when shownChosen does not yet reflect anything on screen.
    if (!shown || Chosen() != shownChosen) UpdateUI();
}

void SettingChoice::UpdateUI() {
    shownChosen = Chosen();
    shown = true;
    if (engine::GameObject* check = checkIcon.Get()) check->SetActive(shownChosen);
    if (engine::Image* img = image.Get()) {
        const std::string& sprite = shownChosen ? onSprite : offSprite;
        if (!sprite.empty()) img->SetSprite(sprite);
    }
}

}  // namespace quorvane
