// The level info screen: a home dialog with the player's level, the
// experience gauge and one row per passive level effect, each either active
// with its current value or locked. Its content is drawn on each opening.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace quorvane {

class LevelInfoItem;

class LevelInfoUI : public UIBase {
public:
    // Designer-set.
    engine::Ref<engine::Label> titleTxt;
    engine::Ref<engine::Image> expGaugeBar;
    std::string unlockedBtnSprite;
    std::string lockedBtnSprite;

    // The rows, in display order (the LevelInfoItem components under the panel).
    const std::vector<engine::Ref<LevelInfoItem>>& items() const;
    // The first row of that effect, or none.
    LevelInfoItem* GetItem(EEffectType effectType) const;

    void Open() override;
    void Close() override;
    void UpdateUI();

    // The value an active effect shows and fills into its description ("27", "0.5", "20"),
    // and the value text ("27%", "0.5/s", "20"). False for a type outside the table.
    static bool TryGetEffectValue(EEffectType effectType, std::string& value, std::string& valueText);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    // Taken from the hierarchy the first time they are needed.
    mutable std::vector<engine::Ref<LevelInfoItem>> m_items;
    mutable bool m_itemsTaken = false;
};

}  // namespace quorvane
