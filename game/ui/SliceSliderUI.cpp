#include "game/ui/SliceSliderUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(SliceSliderUI);

void SliceSliderUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("frame", frame);
    f("bar", bar);
    f("dir", dir);
    f.Struct("padding", [this](engine::Fields& p) {
        p("left", padding.left);
        p("right", padding.right);
        p("top", padding.top);
        p("bottom", padding.bottom);
    });
    f("minCurDirPadding", minCurDirPadding);
    f("m_FillAmount", m_FillAmount);
}

void SliceSliderUI::SetFillAmount(float value) {
    m_FillAmount = engine::mathf::Clamp01(value);
    UpdateUI();
}

engine::Color SliceSliderUI::color() const {
    const engine::Image* b = bar.Get();
    return b ? b->color() : engine::Color::White();
}

void SliceSliderUI::SetColor(engine::Color value) {
    if (engine::Image* b = bar.Get()) b->SetColor(value);
}

void SliceSliderUI::OnEnable() {
    frameRtf = frame ? frame->rectTransform() : nullptr;
    barRtf = bar ? bar->rectTransform() : nullptr;
    if (engine::RectTransform* b = barRtf.Get()) {
        b->anchorMin = {0, 0};
        b->anchorMax = {1, 1};
    }
    UpdateUI();
}

void SliceSliderUI::UpdateUI() {
    if (!gameObject()->activeInHierarchy()) return;
    engine::RectTransform* frameRect = frameRtf.Get();
    engine::RectTransform* barRect = barRtf.Get();
    if (!frameRect || !barRect) return;  // not wired: a set-up error, left as it is

    const engine::Rect r = frameRect->rect();
    const float W = r.width, H = r.height;
    const float L = static_cast<float>(padding.left), R = static_cast<float>(padding.right);
    const float T = static_cast<float>(padding.top), B = static_cast<float>(padding.bottom);
    const float m = minCurDirPadding;
    const float f = fillAmount();
    auto lerp = [f](float a, float b) { return a + (b - a) * f; };

    // Lower-left offset from the frame's lower-left corner (positive inwards),
    // upper-right offset from its upper-right corner (negative inwards).
    switch (dir) {
        case Direction::LeftToRight:
            barRect->SetOffsetMin({L, B});
            barRect->SetOffsetMax({-(m + lerp(W - L - m, R)), -T});
            break;
        case Direction::RightToLeft:
            barRect->SetOffsetMin({m + lerp(W - R - m, L), B});
            barRect->SetOffsetMax({-R, -T});
            break;
        case Direction::BottomToTop:
            // The mirror image of TopToBottom: never below its own bottom at
            // fill 0, and the extra inset kept at fill 1.
            barRect->SetOffsetMin({L, B});
            barRect->SetOffsetMax({-R, -(m + lerp(H - T - m, T))});
            break;
        case Direction::TopToBottom:
            barRect->SetOffsetMin({L, m + lerp(H - B - m, B)});
            barRect->SetOffsetMax({-R, -T});
            break;
        default: break;  // an unknown direction leaves the bar as it is
    }
}

}  // namespace quorvane
