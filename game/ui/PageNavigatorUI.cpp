/*
 * Feeds a page count and a current index to an item creator, which supplies the items. Awake must
 * hand over the content and template before the first refresh. After SetData on an open row, call
 * UpdateUI to show the new values.
 */
#include "game/ui/PageNavigatorUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(PageNavigatorUI);

void PageNavigatorUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("m_ItemTemplate", m_ItemTemplate);
    f("m_Contents", m_Contents);
}

void PageNavigatorUI::Awake() {
    itemCreator.SetData(m_Contents.Get(), m_ItemTemplate.Get());
    if (PageNavigatorUI_Item* tmpl = m_ItemTemplate.Get()) tmpl->Close();
}

void PageNavigatorUI::SetData(int pageCount, int curPageIdx) {
    m_pageCount = pageCount;
    m_curPageIdx = curPageIdx;
}

void PageNavigatorUI::Open() {
    UIBase::Open();
    UpdateUI();
}

void PageNavigatorUI::UpdateUI() {
    itemCreator.UpdateItems(
        m_pageCount,
        [this](int idx, PageNavigatorUI_Item* item) {
            item->SetPageNavigatorUI(this);
            // Indexes start at 0: with 3 pages and index 1 the middle item is selected, and index
            // 3 selects none.
            item->SetIsSelectedPage(idx == m_curPageIdx);
            item->Open();
            item->UpdateUI();
            if (onUpdateItem) onUpdateItem(idx, item);
        },
        [this] {
            if (onEndUpdateItem) onEndUpdateItem();
        });
}

}  // namespace quorvane
