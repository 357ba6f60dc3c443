// One dot of a page navigator: the selected page's dot shows the selected
// sprite and colour, every other dot the unselected ones.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "game/ui/UIBase.h"

namespace quorvane {

class PageNavigatorUI;

class PageNavigatorUI_Item : public UIBase {
public:
    engine::Image* navigateIcon() const { return m_NavigateIcon.Get(); }
    const std::string& unselectedIcon() const { return m_UnselectedIcon; }
    engine::Color UnselectedColor() const { return m_UnselectedColor; }
    const std::string& selectedIcon() const { return m_SelectedIcon; }
    engine::Color selectedColor() const { return m_SelectedColor; }

    PageNavigatorUI* pageNavigatorUI() const;
    void SetPageNavigatorUI(PageNavigatorUI* row);
    bool isSelectedPage() const { return m_isSelectedPage; }
    void SetIsSelectedPage(bool selected) { m_isSelectedPage = selected; }

    // Stores both; no redraw.
    void SetData(PageNavigatorUI* pageNavigatorUI, bool isSelectedPage);
    // Icon sprite and colour by isSelectedPage.
    void UpdateUI();

    void VisitFields(engine::Fields& f) override;

private:
    engine::Ref<engine::Image> m_NavigateIcon;
    std::string m_UnselectedIcon;
    engine::Color m_UnselectedColor{1, 1, 1, 1};
    std::string m_SelectedIcon;
    engine::Color m_SelectedColor{1, 1, 1, 1};
    engine::ComponentRefBase m_pageNavigatorUI;
    bool m_isSelectedPage = false;
};

}  // namespace quorvane
