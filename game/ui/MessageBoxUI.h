// The message box: a title, a message (rich text) and up to three buttons —
// yes and no with caller-supplied captions and actions, and a close button
// wired in the scene. The box closes only through an action.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/ui/Label.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIBase.h"

namespace quorvane {

class MessageBoxUI : public UIBase {
public:
    using Action = std::function<void()>;

    engine::Label* TitleTxt() const { return titleTxt.Get(); }
    engine::Label* MessageTxt() const { return messageTxt.Get(); }
    CustomButton* CloseBtn() const { return closeBtn.Get(); }
    CustomButton* YesBtn() const { return yesBtn.Get(); }
    engine::Label* YesBtnLabel() const { return yesBtnLabel.Get(); }
    CustomButton* NoBtn() const { return noBtn.Get(); }
    engine::Label* NoBtnLabel() const { return noBtnLabel.Get(); }

    // A button shows when its caption or its action is given (std::nullopt / {} = none);
    // the actions code added before are replaced, the scene-wired ones kept.
    void SetData(const std::string& title, const std::string& message, std::optional<std::string> yesBtnLabel,
                 Action onYesBtnClick, std::optional<std::string> noBtnLabel = std::nullopt, Action onNoBtnClick = {},
                 bool activeCloseBtn = false);

    // The button the back key answers the box with: the no button when it shows,
    // else the close button, else the yes button when it is the only answer; none
    // when the box shows no button (only code closes it).
    CustomButton* BackButton() const;

    void VisitFields(engine::Fields& f) override;

private:
    static void SetButton(CustomButton* button, engine::Label* caption, const std::optional<std::string>& label,
                          Action action);

    engine::Ref<engine::Label> titleTxt;
    engine::Ref<engine::Label> messageTxt;
    engine::Ref<CustomButton> closeBtn;
    engine::Ref<CustomButton> yesBtn;
    engine::Ref<engine::Label> yesBtnLabel;
    engine::Ref<CustomButton> noBtn;
    engine::Ref<engine::Label> noBtnLabel;
};

}  // namespace quorvane
