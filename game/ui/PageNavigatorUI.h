// A row of page dots, one per page, the current page's dot selected. The dots
// are copies of a closed template made (and reused) by a UIItemCreator.
#pragma once
#include <functional>

#include "engine/ui/RectTransform.h"
#include "game/ui/PageNavigatorUI_Item.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIItemCreator.h"

namespace quorvane {

class PageNavigatorUI : public UIBase {
public:
    // Optional listeners: after each dot is refreshed, and after a refresh pass.
    std::function<void(int idx, PageNavigatorUI_Item* item)> onUpdateItem;
    std::function<void()> onEndUpdateItem;

    PageNavigatorUI_Item* itemTemplate() const { return m_ItemTemplate.Get(); }
    engine::RectTransform* contents() const { return m_Contents.Get(); }
    int pageCount() const { return m_pageCount; }
    int curPageIdx() const { return m_curPageIdx; }
    const UIItemCreator<PageNavigatorUI_Item>& ItemCreator() const { return itemCreator; }

    // Stores both; no redraw.
    void SetData(int pageCount, int curPageIdx);
    void Open() override;
    void UpdateUI();

    void VisitFields(engine::Fields& f) override;

protected:
    // Gives the item creator the contents and the template, and closes the template.
    void Awake() override;

private:
    engine::Ref<PageNavigatorUI_Item> m_ItemTemplate;
    engine::Ref<engine::RectTransform> m_Contents;
    UIItemCreator<PageNavigatorUI_Item> itemCreator;
    int m_pageCount = 0;
    int m_curPageIdx = 0;
};

}  // namespace quorvane
