// The items screen: the projectile items in four fixed pages of 16 cells, the
// large picture of the selected item, and two random unlocks (one locked item
// of the first page for the unlock price, one of the second page for 1000
// coins) revealed with the new-item panel. A home dialog: selecting a cell
// only changes the selection; leaving the screen equips the selection when
// the player owns it. A drag on the scroll view of at least 100 canvas pixels
// of content movement turns the page.
//
//   ItemsUI* items = ui->ItemsUI();
//   items->SetData(); items->Open(); items->UpdateUI();
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIItemCreator.h"

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace quorvane {

class CustomButton;
class ItemsUI_Item;
class PageNavigatorUI;

class ItemsUI : public UIBase {
public:
    // The content is pushed this far to the other side when the page turns, so
    // that the scroll view's elastic return slides the new page in.
    static constexpr float kPageSwipeThreshold = 100;
    static constexpr float kPageSwipeContentX = 1500;
    static constexpr int kCellsPerPage = 16;
    static constexpr int kUnlockPrice1000 = 1000;

    // Designer-set.
    engine::Ref<engine::Image> curEquipItemImg;
    engine::Ref<CustomButton> unlockBtn;
    engine::Ref<CustomButton> unlockBtn_1000;
    engine::Ref<engine::ScrollRect> itemScroll;
    // The scroll view whose end of drag turns the page (the same object as itemScroll).
    engine::Ref<engine::ScrollRect> itemScrollEventTrigger;
    engine::Ref<ItemsUI_Item> itemTemplate;
    engine::Ref<engine::RectTransform> itemContents;
    engine::Ref<::quorvane::PageNavigatorUI> pageNavegatorUI;
    engine::ObjectRef equipItemFx;
    // Distance between the centres of two neighbouring cells of the 4 x 4 grid.
    float cellSpacing = 220;

    // The page table: ids by page and cell; an empty id is an empty cell.
    std::vector<std::vector<std::string>> PageInfos;

    ItemsUI_Item* ItemTemplate() const;
    ::quorvane::PageNavigatorUI* PageNavigatorUI() const;
    const UIItemCreator<ItemsUI_Item>& ItemCreator() const { return itemCreator; }
    engine::Vector3 CurEquipItemImgOriginPos() const { return curEquipItemImgOriginPos; }
    int CurPageIdx() const { return curPageIdx; }
    const std::string& CurSelectedItemID() const { return curSelectedItemID; }
    void SetCurSelectedItemID(const std::string& id) { curSelectedItemID = id; }

    // The selection := the equipped item.
    void SetData();
    void Open() override;
    // Equips an owned selection that differs from the equipped item, then closes.
    void Close() override;
    void UpdateUI();
    // The id of cell idx of the current page; empty outside the page.
    std::string GetProjectileID(int idx) const;
    void SelectItem(int idx);
    void OnClickRandomUnlockBtn();
    void OnClickRandomUnlockBtn_1000();
    void OnChangedCurEquipedProjectileID(const std::string& id);
    // The page swipe, at the end of every drag on the scroll view.
    void OnEndDragItemScroll();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void RandomUnlock(int pageIdx, int price, const char* usageEvent, bool price1000);
    int PageCount() const { return static_cast<int>(PageInfos.size()); }

    UIItemCreator<ItemsUI_Item> itemCreator;
    engine::Vector3 curEquipItemImgOriginPos{0, 0, 0};
    int curPageIdx = 0;
    std::string curSelectedItemID;
    uint64_t equipedItemListener = 0;
    engine::Tween floatTween;
};

}  // namespace quorvane
