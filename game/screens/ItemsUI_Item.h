// One cell of the items screen: the item's sprite and its class caption. A
// locked item is a dark silhouette with "?"; an unlocked one shows its class
// ("Normal", "Rare", "Legend") in the class colour. Tapping the cell selects
// the item on the owning screen (equipping happens when the screen closes).
// The item the player has equipped carries a mark (a check in its corner), so
// it is told apart by more than the picture at the top of the screen.
#pragma once
#include <string>

#include "engine/scene/Handle.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace quorvane {

class CustomButton;
class ItemsUI;

class ItemsUI_Item : public UIBase {
public:
    // Designer-set.
    engine::Ref<engine::Image> itemImg;
    engine::Ref<engine::Label> itemClassTxt;
    engine::Ref<CustomButton> btn;
    engine::ObjectRef equippedMark;  // shown on the equipped item

    ::quorvane::ItemsUI* ItemsUI() const;
    int Idx() const { return idx; }
    const std::string& ProjectileID() const { return projectileID; }
    bool IsLocked() const { return isLocked; }
    EClass ItemClass() const { return itemClass; }

    // Stores the four values and looks the class up in the item table
    // (Normal for an id the table lacks).
    void SetData(::quorvane::ItemsUI* itemsUI, int idx, const std::string& projectileID, bool isLocked = true);
    // The sprite, the caption, and the mark when this is the equipped item.
    void UpdateUI();
    // The owner's selection := the item of this cell; the owner redraws.
    void OnClick();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    engine::ComponentRefBase itemsUI;
    int idx = 0;
    std::string projectileID;
    bool isLocked = true;
    EClass itemClass = EClass::Normal;
};

}  // namespace quorvane
