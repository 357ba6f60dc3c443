// The gold counter: the shown amount of coins, redrawn with a punch when gold
// lands on it.
#pragma once
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace quorvane {

class UserGoldUI : public UIBase {
public:
    // Designer-set.
    engine::Ref<engine::Image> goldIcon;
    engine::Ref<engine::Label> goldAmountTxt;

    int goldAmount = 0;  // the shown amount

    engine::Image* GoldIcon() const;
    engine::Label* GoldAmountTxt() const;

    // goldAmount := value; no redraw.
    void SetData(int goldAmount);
    // Text := goldAmount; with playAnimation a restarted punch of its scale.
    void UpdateUI(bool playAnimation);

    void VisitFields(engine::Fields& f) override;

private:
    engine::Tween punchTween;
};

}  // namespace quorvane
