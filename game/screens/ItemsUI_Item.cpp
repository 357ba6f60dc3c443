/*
 * Draws one cell of the items grid and passes its taps back to the owning screen. The screen calls
 * SetData first, which only stores the cell's state, and then UpdateUI, which paints from it. A
 * tap changes the screen's selection and has the screen refresh the whole page, which feeds this
 * cell again.
 */
#include "game/screens/ItemsUI_Item.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GLOBAL.h"
#include "game/data/DataManager.h"
#include "game/profile/UserInfo.h"
#include "game/screens/ItemsUI.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ItemsUI_Item);

namespace {

// The dark silhouette of an item the player does not own.
constexpr engine::Color kLockedColor{0, 0, 0, 0.4f};

}  // namespace

void ItemsUI_Item::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("itemImg", itemImg);
    f("itemClassTxt", itemClassTxt);
    f("btn", btn);
    f("equippedMark", equippedMark);
}

void ItemsUI_Item::Awake() {
    engine::Ref<ItemsUI_Item> self(this);
    if (CustomButton* b = btn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClick();
        });
}

::quorvane::ItemsUI* ItemsUI_Item::ItemsUI() const { return static_cast<::quorvane::ItemsUI*>(itemsUI.GetComponent()); }

// The lock state is a snapshot taken by the caller; after an unlock the cell needs a new SetData
// before UpdateUI.
void ItemsUI_Item::SetData(::quorvane::ItemsUI* owner, int cellIdx, const std::string& id, bool locked) {
    itemsUI.Bind(owner);
    idx = cellIdx;
    projectileID = id;
    isLocked = locked;
    // Reset first, so an id missing from the item table does not keep the class of the item shown
    // before.
    itemClass = EClass::Normal;
    if (const DataManager* data = DataManager::Instance())
        if (const ItemInfo* info = data->ItemInfos().Find(id)) itemClass = info->IClass;
}

void ItemsUI_Item::UpdateUI() {
    engine::Image* img = itemImg.Get();
    engine::Label* caption = itemClassTxt.Get();
    if (img) img->SetSprite(projectileID);
    if (caption) caption->gameObject()->SetActive(true);
    if (engine::GameObject* mark = equippedMark.Get()) {
        const UserInfo* user = UserInfo::Instance();
        // Marks the equipped item, not the selected one, so a tap alone does not move the mark.
        mark->SetActive(!isLocked && user && user->CurEquipedProjectileID() == projectileID);
    }
    if (isLocked) {
        if (img) img->SetColor(kLockedColor);
        if (caption) {
            caption->SetText("?");
            // The Normal colour is used whatever the real class is, so a locked cell does not give
            // it away.
            caption->SetColor(GLOBAL::GetClassColor(EClass::Normal));
        }
        return;
    }
    // Undoes the dark tint left from when the cell showed a locked item.
    if (img) img->SetColor(engine::Color::White());
    if (caption) {
        caption->SetText(GLOBAL::GetClassText(itemClass));
        caption->SetColor(GLOBAL::GetClassColor(itemClass));
    }
}

void ItemsUI_Item::OnClick() {
    ::quorvane::ItemsUI* owner = ItemsUI();
    if (!owner) return;
    // The id is read from the owner's current page by cell index, not from the copy kept here.
    owner->SetCurSelectedItemID(owner->GetProjectileID(idx));
    owner->UpdateUI();
}

}  // namespace quorvane
