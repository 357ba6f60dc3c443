/*
 * Keeps a frame around the focused UI object by reading focus and canvas afresh in each
 * LateUpdate, so the ring follows a button that moves or resizes.
 */
#include "game/ui/FocusRingUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(FocusRingUI);

void FocusRingUI::VisitFields(engine::Fields& f) { f("padding", padding); }

void FocusRingUI::LateUpdate() {
    const engine::UISystem* ui = engine::UISystem::Current();
    engine::GameObject* target = ui && ui->Focus().Visible() ? ui->Focus().Focused() : nullptr;
    engine::RectTransform* rt = gameObject()->GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    const bool show = target && canvas;
    // Only the children are switched, so this object itself stays active and can go on watching
    // the focus. m_shown starts true, so a first pass without focus hides them.
    if (show != m_shown) {
        for (size_t i = 0; i < gameObject()->ChildCount(); ++i) gameObject()->Child(i)->SetActive(show);
        m_shown = show;
    }
    if (!show) return;
    // The focused button's screen rectangle, in this canvas's pixels, with the padding around it.
    const engine::Rect screen = engine::UIFocus::ScreenRect(target);
    const engine::Vector2 low = canvas->ScreenToCanvas({screen.x, screen.y});
    const engine::Vector2 high = canvas->ScreenToCanvas({screen.x + screen.width, screen.y + screen.height});
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    // Corners (100, 200) and (300, 260) with padding 12 give centre (200, 230) and size 224 by 84.
    rt->anchoredPosition = {(low.x + high.x) / 2, (low.y + high.y) / 2};
    rt->sizeDelta = {high.x - low.x + 2 * padding, high.y - low.y + 2 * padding};
}

}  // namespace quorvane
