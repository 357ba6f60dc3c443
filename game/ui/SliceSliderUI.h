// A fill bar that resizes its bar rectangle inside its frame instead of
// cutting the sprite, so sliced frames and bars keep their borders at every
// fill. The bar's far edge in the fill direction moves with fillAmount
// (see UpdateUI for the exact layout).
#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

namespace quorvane {

class SliceSliderUI : public UIBase {
public:
    enum class Direction : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    // Insets of the bar inside the frame, in whole canvas pixels.
    struct Padding {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    engine::Ref<engine::Image> frame;
    engine::Ref<engine::Image> bar;
    Direction dir = Direction::LeftToRight;
    Padding padding;
    // An extra inset on the far side of the fill direction.
    float minCurDirPadding = 0;

    // Read clamped to [0, 1]; writing stores the clamped value and lays the bar out.
    float fillAmount() const { return engine::mathf::Clamp01(m_FillAmount); }
    void SetFillAmount(float value);
    engine::Color color() const;
    void SetColor(engine::Color value);

    // Lays the bar out for the current fill; does nothing while the widget is not active.
    void UpdateUI();

    void VisitFields(engine::Fields& f) override;

protected:
    // Takes the frame's and bar's rectangles, stretches the bar's anchors over the frame, lays it out.
    void OnEnable() override;

private:
    engine::Ref<engine::RectTransform> frameRtf;
    engine::Ref<engine::RectTransform> barRtf;
    float m_FillAmount = 0;
};

}  // namespace quorvane
