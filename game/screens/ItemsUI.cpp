#include "game/screens/ItemsUI.h"

#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UITween.h"
#include "game/core/GameSettingManager.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/online/NetworkManager.h"
#include "game/online/UsageEvents.h"
#include "game/profile/UserInfo.h"
#include "game/screens/ItemsUI_Item.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PageNavigatorUI.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ItemsUI);

namespace {

constexpr engine::Color kLockedColor{0, 0, 0, 0.4f};

// Opening and closing differ only in the duration they pass, 0.2 and 0.4. Without a game UI
// manager nothing happens.
void ChangeBackground(float duration) {
    if (UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>())
        ui->ChangeBGMaterialMaskAmount(duration, false, 0.01f, EStageType::Normal, 0.15f);
}

// Takes a localization key, not finished text. The button looks the box up again when tapped
// instead of holding a pointer to it.
void ShowNotice(const char* messageKey) {
    UIManager_Overlay::ShowMessageBoxUI(engine::Localization::Term("Common/알림"),
                                        engine::Localization::Term(messageKey),
                                        engine::Localization::Term("Common/확인"), [] {
                                            if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
                                        });
}

// The new projectile shows on the home character, and the profile is kept.
void ReadyHomeCharacterAndSave() {
    // The two steps are independent: the profile is saved even when there is no home character to
    // update.
    if (GameManager* gm = GameManager::Instance())
        if (Character_v2* character = gm->Character.Get()) character->ReadyProjectiles(4);
    if (UserInfo* user = UserInfo::Instance()) user->SaveToLocal();
}

// Both ends are included and numbers are not padded: "PROJ_", 1, 3 gives PROJ_1, PROJ_2 and
// PROJ_3.
std::vector<std::string> Numbered(const std::string& prefix, int first, int last) {
    std::vector<std::string> ids;
    for (int i = first; i <= last; ++i) ids.push_back(prefix + std::to_string(i));
    return ids;
}

}  // namespace

void ItemsUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("curEquipItemImg", curEquipItemImg);
    f("unlockBtn", unlockBtn);
    f("unlockBtn_1000", unlockBtn_1000);
    f("itemScroll", itemScroll);
    f("itemScrollEventTrigger", itemScrollEventTrigger);
    f("itemTemplate", itemTemplate);
    f("itemContents", itemContents);
    f("pageNavegatorUI", pageNavegatorUI);
    f("equipItemFx", equipItemFx);
    f("cellSpacing", cellSpacing);
}

ItemsUI_Item* ItemsUI::ItemTemplate() const { return itemTemplate.Get(); }
::quorvane::PageNavigatorUI* ItemsUI::PageNavigatorUI() const { return pageNavegatorUI.Get(); }

void ItemsUI::Awake() {
    // 1. The four pages.
    PageInfos.clear();
    PageInfos.push_back(Numbered("PROJ_", 1, 16));
    PageInfos.push_back(Numbered("PROJ_", 17, 32));
    PageInfos.push_back(Numbered("PROJ_BOSS_", 1, 16));
    PageInfos.push_back({"PROJ_CH_1", "PROJ_CH_1_2", "PROJ_CH_2", "PROJ_CH_2_2", "PROJ_CH_3", "PROJ_CH_3_2",
                         "PROJ_CH_4", "PROJ_CH_4_2", "PROJ_LMT_1", "", "", "", "", "", "", ""});
    // 2. The cells are copies of the template, which stays hidden.
    itemCreator.SetData(itemContents.Get(), itemTemplate.Get());
    if (ItemsUI_Item* tmpl = itemTemplate.Get()) tmpl->Close();
    // 3. The page swipe.
    engine::Ref<ItemsUI> self(this);
    if (engine::ScrollRect* trigger = itemScrollEventTrigger.Get())
        trigger->onEndDrag.AddListener([self] {
            if (self) self->OnEndDragItemScroll();
        });
    // 4. The unlock buttons, each labelled with its price.
    if (CustomButton* b = unlockBtn.Get()) {
        b->onClick.AddListener([self] {
            if (self) self->OnClickRandomUnlockBtn();
        });
        if (engine::Label* label = b->label())
            label->SetText(std::to_string(GameSettingManager::ItemRandomUnlockPrice()));
    }
    if (CustomButton* b = unlockBtn_1000.Get()) {
        b->onClick.AddListener([self] {
            if (self) self->OnClickRandomUnlockBtn_1000();
        });
        if (engine::Label* label = b->label()) label->SetText(std::to_string(kUnlockPrice1000));
    }
    // 5. The designed place of the equipped item's picture.
    if (engine::Image* img = curEquipItemImg.Get())
        if (const engine::RectTransform* rt = img->rectTransform())
            curEquipItemImgOriginPos = {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
}

// Without a profile the selection becomes empty, which Close takes as nothing to equip.
void ItemsUI::SetData() {
    const UserInfo* user = UserInfo::Instance();
    curSelectedItemID = user ? user->CurEquipedProjectileID() : std::string();
}

// On page index 1, cell 3 gives PROJ_20. A place outside the table gives the same empty string as
// an unused cell, so callers need a single test for both.
std::string ItemsUI::GetProjectileID(int idx) const {
    if (curPageIdx < 0 || curPageIdx >= PageCount()) return "";
    const std::vector<std::string>& page = PageInfos[static_cast<size_t>(curPageIdx)];
    if (idx < 0 || idx >= static_cast<int>(page.size())) return "";
    return page[static_cast<size_t>(idx)];
}

// Choosing an empty cell clears the selection. No request is sent here; the player can try several
// items and only the last one counts when the screen closes.
void ItemsUI::SelectItem(int idx) {
    curSelectedItemID = GetProjectileID(idx);
    UpdateUI();
}

void ItemsUI::Open() {
    UIManager_Game::EnqueueOpenedUI(this);
    if (engine::ScrollRect* scroll = itemScroll.Get()) scroll->SetHorizontalNormalizedPosition(0.5f);
    curPageIdx = 0;
    UIBase::Open();
    ChangeBackground(0.2f);
    // The selected item's picture floats above its designed place, with the effect on it.
    if (engine::Image* img = curEquipItemImg.Get()) {
        if (engine::RectTransform* rt = img->rectTransform()) {
            rt->anchoredPosition = {curEquipItemImgOriginPos.x, curEquipItemImgOriginPos.y};
            // The effect goes where the picture is now put back: its Transform is
            // laid out first, or it would still hold wherever the float last left it.
            rt->Sync();
            if (engine::GameObject* fx = equipItemFx.Get()) fx->transform().SetPosition(img->transform().Position());
            floatTween.Kill();
            floatTween = engine::DOAnchorPosY(*rt, curEquipItemImgOriginPos.y + 20, 1)
                             .SetEase(engine::Ease::OutQuad)
                             .SetLoops(-1, engine::LoopType::Yoyo)
                             .SetUpdate(true);
        }
    }
    if (UserInfo* user = UserInfo::Instance()) {
        engine::Ref<ItemsUI> self(this);
        user->OnChangedCurEquipedProjectileID.Unsubscribe(equipedItemListener);
        equipedItemListener = user->OnChangedCurEquipedProjectileID.Subscribe([self](const std::string& id) {
            if (self) self->OnChangedCurEquipedProjectileID(id);
        });
    }
}

void ItemsUI::Close() {
    // 1. No more following the equipped item.
    UserInfo* user = UserInfo::Instance();
    // Dropped before the equip request below, so that the change it brings about does not redraw a
    // screen that is closing.
    if (user) user->OnChangedCurEquipedProjectileID.Unsubscribe(equipedItemListener);
    equipedItemListener = 0;
    // 2. Only an owned item that is not already equipped is equipped.
    if (user && !curSelectedItemID.empty() && !user->IsLockedItem(curSelectedItemID) &&
        curSelectedItemID != user->CurEquipedProjectileID()) {
        // The answer may arrive after the screen is gone, so the callback captures nothing and
        // works through the global instances.
        NetworkManager::EquipProjectileItem(curSelectedItemID, [](const std::string& /*result*/) {
            const GameManager* gm = GameManager::Instance();
            // A game may have started in the meantime; its character is then left as it is.
            if (gm && gm->IsPlaying) return;
            ReadyHomeCharacterAndSave();
        });
    }
    // 3. The float stops, the background is that of home, the screen closes.
    floatTween.Kill();
    ChangeBackground(0.4f);
    UIBase::Close();
    UIManager_Game::DequeueOpenedUI();
}

// The id is ignored and the profile is read again. An equipment change while the screen is open
// therefore replaces a selection the player has not yet confirmed by leaving.
void ItemsUI::OnChangedCurEquipedProjectileID(const std::string& /*id*/) {
    SetData();
    UpdateUI();
}

void ItemsUI::UpdateUI() {
    const UserInfo* user = UserInfo::Instance();
    auto locked = [user](const std::string& id) { return !user || user->IsLockedItem(id); };
    // 1. The cells of the page, in a 4 x 4 grid from the top left.
    const int count = curPageIdx >= 0 && curPageIdx < PageCount()
                          ? static_cast<int>(PageInfos[static_cast<size_t>(curPageIdx)].size())
                          : 0;
    itemCreator.UpdateItems(count, [this, &locked](int idx, ItemsUI_Item* cell) {
        const std::string id = GetProjectileID(idx);
        if (id.empty()) {
            cell->Close();
            return;
        }
        cell->SetData(this, idx, id, locked(id));
        // Cells are named by their place, so a script can find and tap one.
        if (std::string name = "itemCell_" + std::to_string(idx); cell->name() != name)
            cell->gameObject()->SetName(name);
        if (engine::RectTransform* rt = cell->gameObject()->GetComponent<engine::RectTransform>())
            rt->anchoredPosition = {(static_cast<float>(idx % 4) - 1.5f) * cellSpacing,
                                    (1.5f - static_cast<float>(idx / 4)) * cellSpacing};
        cell->Open();
        cell->UpdateUI();
    });
    // 2. The page dots.
    if (::quorvane::PageNavigatorUI* dots = pageNavegatorUI.Get()) {
        dots->SetData(PageCount(), curPageIdx);
        dots->Open();
        dots->UpdateUI();
    }
    // 3. The selected item, dark while the player lacks it.
    if (engine::Image* img = curEquipItemImg.Get()) {
        img->SetSprite(curSelectedItemID);
        img->SetColor(locked(curSelectedItemID) ? kLockedColor : engine::Color::White());
    }
    // 4. The unlock button of the page.
    if (CustomButton* b = unlockBtn.Get()) b->gameObject()->SetActive(curPageIdx == 0);
    if (CustomButton* b = unlockBtn_1000.Get()) b->gameObject()->SetActive(curPageIdx == 1);
}

void ItemsUI::OnEndDragItemScroll() {
    // The content of the scroll view itself is preferred, and itemContents stands in when that is
    // unset.
    engine::RectTransform* content = itemScroll ? itemScroll->content.Get() : nullptr;
    if (!content) content = itemContents.Get();
    if (!content) return;
    const float x = content->anchoredPosition.x;
    if (x >= kPageSwipeThreshold) {
        // Dragged to the right: the page before, sliding in from the left.
        if (curPageIdx > 0) {
            // The jump comes first, then the redraw. From page 2 with x at 140, the content goes
            // to -1500 and page 1 is drawn there. On the first page nothing is moved, so the
            // content stays where the drag left it.
            content->anchoredPosition.x = -kPageSwipeContentX;
            curPageIdx = std::max(curPageIdx - 1, 0);
            UpdateUI();
        }
    } else if (x < -kPageSwipeThreshold) {
        // Dragged to the left: the page after, sliding in from the right.
        if (curPageIdx < PageCount() - 1) {
            content->anchoredPosition.x = kPageSwipeContentX;
            curPageIdx = std::min(curPageIdx + 1, PageCount() - 1);
            UpdateUI();
        }
    }
}

void ItemsUI::OnClickRandomUnlockBtn() {
    // The last argument chooses the network request; the page and the price have to match the
    // button.
    RandomUnlock(0, GameSettingManager::ItemRandomUnlockPrice(), "unlock_proj_500", false);
}

void ItemsUI::OnClickRandomUnlockBtn_1000() { RandomUnlock(1, kUnlockPrice1000, "unlock_proj_1000", true); }

void ItemsUI::RandomUnlock(int pageIdx, int price, const char* usageEvent, bool price1000) {
    UserInfo* user = UserInfo::Instance();
    if (!user) return;
    // 1. The client's balance first; the server checks again.
    if (user->Coin() < price) {
        ShowNotice("Message/4");
        return;
    }
    // 2. The locked items of the page, in page order.
    std::vector<std::string> candidates;
    if (pageIdx >= 0 && pageIdx < PageCount())
        for (const std::string& id : PageInfos[static_cast<size_t>(pageIdx)])
            if (!id.empty() && user->IsLockedItem(id)) candidates.push_back(id);
    if (candidates.empty()) {
        ShowNotice("Message/5");
        return;
    }
    // 3. The screen lock and the usage event of the unlock.
    UIManager_Overlay::ShowScreenLockUI(1, 0.5f);
    const std::string eventName = usageEvent;
    UsageEvents::Send(eventName, {{"start", ""}});
    // 4. Every locked item of the page has the same chance.
    const std::string picked =
        candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    // 5. and 6. the unlock asked of the backend; on its answer the lock goes and a granted item is revealed
    engine::Ref<ItemsUI> self(this);
    auto onResult = [self, eventName, picked](const std::string& result, const std::string& answeredId) {
        UsageEvents::Send(eventName, {{"end", result}});
        UIManager_Overlay::HideScreenLockUI();
        const bool granted = result == NetworkManager::RESULT_SUCCESS || result == NetworkManager::RESULT_LOCAL_PROC;
        const std::string itemId = answeredId.empty() ? picked : answeredId;
        ItemsUI* items = self.Get();
        if (granted && items && items->isOpened()) {
            if (UserInfo* u = UserInfo::Instance()) u->AddProjectileItemInfo(itemId, false);
            items->UpdateUI();
            UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
            if (::quorvane::NewItemUI* reveal = ui ? ui->NewItemUI() : nullptr) {
                reveal->SetData(itemId);
                reveal->Open();
                reveal->UpdateUI();
            }
        } else if (items) {
            items->SetData();
            items->UpdateUI();
        }
        if (UserInfo* u = UserInfo::Instance()) u->SaveToLocal();
    };
    if (price1000) NetworkManager::UnlockProjectileItem1000(picked, onResult);
    else NetworkManager::UnlockProjectileItem(picked, onResult);
}

}  // namespace quorvane
