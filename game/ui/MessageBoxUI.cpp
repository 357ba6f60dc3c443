/*
 * Refills one message box for each new question. SetData writes the texts and passes the yes and
 * no buttons through SetButton, which drops the previous question's actions before adding new
 * ones. BackButton then reads the buttons' active flags, so its answer follows the latest SetData.
 */
#include "game/ui/MessageBoxUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(MessageBoxUI);

void MessageBoxUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("titleTxt", titleTxt);
    f("messageTxt", messageTxt);
    f("closeBtn", closeBtn);
    f("yesBtn", yesBtn);
    f("yesBtnLabel", yesBtnLabel);
    f("noBtn", noBtn);
    f("noBtnLabel", noBtnLabel);
}

void MessageBoxUI::SetButton(CustomButton* button, engine::Label* caption, const std::optional<std::string>& label,
                             Action action) {
    if (!button) return;
    // The earlier box's code-added actions go, whether this box shows the button or not:
    // a hidden button keeps none attached. The scene-wired listeners stay.
    button->onClick.RemoveAllListeners();
    // An empty string still counts as a caption: only std::nullopt together with an empty action
    // hides the button.
    if (!label && !action) {
        button->gameObject()->SetActive(false);
        return;
    }
    button->gameObject()->SetActive(true);
    // A button given only an action gets a blank caption, so the previous box's wording cannot
    // remain on it.
    if (caption) caption->SetText(label.value_or(""));
    if (action) button->onClick.AddListener(std::move(action));
}

void MessageBoxUI::SetData(const std::string& title, const std::string& message, std::optional<std::string> yesLabel,
                           Action onYesBtnClick, std::optional<std::string> noLabel, Action onNoBtnClick,
                           bool activeCloseBtn) {
    // 1. Texts.
    if (engine::Label* t = titleTxt.Get()) t->SetText(title);
    if (engine::Label* m = messageTxt.Get()) m->SetText(message);
    // 2. Yes button; 3. no button.
    SetButton(yesBtn.Get(), yesBtnLabel.Get(), yesLabel, std::move(onYesBtnClick));
    SetButton(noBtn.Get(), noBtnLabel.Get(), noLabel, std::move(onNoBtnClick));
    // 4. The close button only when asked for.
    if (CustomButton* c = closeBtn.Get()) c->gameObject()->SetActive(activeCloseBtn);
}

}  // namespace quorvane

namespace quorvane {

CustomButton* MessageBoxUI::BackButton() const {
    auto shown = [](const engine::Ref<CustomButton>& b) {
        return b.Get() && b.Get()->gameObject()->activeSelf() ? b.Get() : nullptr;
    };
    // The order matters when several buttons show: with yes and no both active the back key
    // answers no, and yes is reached only when the other two are hidden or unset.
    if (CustomButton* no = shown(noBtn)) return no;
    if (CustomButton* close = shown(closeBtn)) return close;
    return shown(yesBtn);
}

}  // namespace quorvane
