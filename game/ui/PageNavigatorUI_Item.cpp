/*
 * Shows one of two sprite and colour pairs on an icon, chosen by a stored flag. The setters only
 * store, so UpdateUI must follow them.
 */
#include "game/ui/PageNavigatorUI_Item.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/ui/PageNavigatorUI.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(PageNavigatorUI_Item);

void PageNavigatorUI_Item::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("m_NavigateIcon", m_NavigateIcon);
    f("m_UnselectedIcon", m_UnselectedIcon);
    f("m_UnselectedColor", m_UnselectedColor);
    f("m_SelectedIcon", m_SelectedIcon);
    f("m_SelectedColor", m_SelectedColor);
}

// The cast is unchecked: it holds because SetPageNavigatorUI is the one place that binds the
// reference, and it accepts only a PageNavigatorUI. A null component stays null.
PageNavigatorUI* PageNavigatorUI_Item::pageNavigatorUI() const {
    return static_cast<PageNavigatorUI*>(m_pageNavigatorUI.GetComponent());
}

void PageNavigatorUI_Item::SetPageNavigatorUI(PageNavigatorUI* row) { m_pageNavigatorUI.Bind(row); }

void PageNavigatorUI_Item::SetData(PageNavigatorUI* row, bool isSelectedPage) {
    SetPageNavigatorUI(row);
    m_isSelectedPage = isSelectedPage;
}

void PageNavigatorUI_Item::UpdateUI() {
    engine::Image* icon = navigateIcon();
    if (!icon) return;
    icon->SetSprite(m_isSelectedPage ? m_SelectedIcon : m_UnselectedIcon);
    icon->SetColor(m_isSelectedPage ? m_SelectedColor : m_UnselectedColor);
}

}  // namespace quorvane
