/*
 * Draws the player's level, experience gauge and effect rows from UserInfo. Open writes the title
 * and the gauge, then UpdateUI walks the rows that items() collected from the hierarchy, gets
 * their numbers from TryGetEffectValue and gives each row its active or locked look. Nothing here
 * listens for changes in UserInfo: while the panel is open, new values appear on the rows only
 * when UpdateUI runs again, and on the title and gauge only through Open.
 */
#include "game/screens/LevelInfoUI.h"

#include <cmath>
#include <functional>

#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GLOBAL.h"
#include "game/profile/UserInfo.h"
#include "game/screens/ExpBoosterInfoUI.h"
#include "game/screens/LevelInfoItem.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(LevelInfoUI);

namespace {

void ChangeBackground(float duration) {
    if (UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>())
        ui->ChangeBGMaterialMaskAmount(duration, false, 0.01f, EStageType::Normal, 0.15f);
}

// To the nearest integer, halves to the even neighbour.
std::string Nearest(float value) { return std::to_string(static_cast<long long>(std::nearbyint(value))); }

// Walks depth first and adds a row before the rows nested in it, which gives hierarchy order. The
// starting object itself is not tested, only what lies under it.
void CollectItems(engine::GameObject* o, std::vector<engine::Ref<LevelInfoItem>>& out) {
    for (engine::GameObject* child : o->Children()) {
        if (LevelInfoItem* item = child->GetComponent<LevelInfoItem>()) out.emplace_back(item);
        CollectItems(child, out);
    }
}

}  // namespace

void LevelInfoUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("titleTxt", titleTxt);
    f("expGaugeBar", expGaugeBar);
    f("unlockedBtnSprite", unlockedBtnSprite);
    f("lockedBtnSprite", lockedBtnSprite);
}

void LevelInfoUI::Awake() {
    // A bar drawn by its fill (the template cannot name the image kind: its key is the component's).
    if (engine::Image* bar = expGaugeBar.Get()) bar->type = engine::Image::Type::Filled;
    // Called for its side effect: the rows are collected now and later calls return the stored
    // list.
    items();
}

const std::vector<engine::Ref<LevelInfoItem>>& LevelInfoUI::items() const {
    if (!m_itemsTaken) {
        // A flag rather than a test for an empty list, so a panel without rows is not searched on
        // every call. Rows added to the hierarchy afterwards are not picked up.
        m_itemsTaken = true;
        CollectItems(gameObject(), m_items);
    }
    return m_items;
}

LevelInfoItem* LevelInfoUI::GetItem(EEffectType effectType) const {
    // The list is not refreshed, so a Ref in it may have gone null and is tested before use.
    for (const auto& item : items())
        if (item && item->effectType == effectType) return item.Get();
    return nullptr;
}

bool LevelInfoUI::TryGetEffectValue(EEffectType effectType, std::string& value, std::string& valueText) {
    const UserInfo* user = UserInfo::Instance();
    if (!user) return false;
    // The percentages are rounded to whole numbers: 26.6 gives the value "27" and the text "27%".
    // The bare value goes into the description, the one with its unit into the value label.
    switch (effectType) {
        case EEffectType::SecondAttack:
            value = Nearest(user->EF_SecondAttackPerc100());
            valueText = value + "%";
            return true;
        case EEffectType::BonusAttack:
            value = Nearest(user->EF_BonusAttackRatio100());
            valueText = value + "%";
            return true;
        case EEffectType::LastLife:
            value = Nearest(user->EF_LastLifePerc100());
            valueText = value + "%";
            return true;
        case EEffectType::ProjectileSpeedUp:
            value = Nearest(user->EF_ProjectileSpeedUpRatio100());
            valueText = value + "%";
            return true;
        case EEffectType::GoldArmyTransformation:
            value = Nearest(user->EF_GoldArmyTransformationRatio100());
            valueText = value + "%";
            return true;
        case EEffectType::ComboTimeInc:
            // Keeps the fraction, which Nearest would lose: 0.5 would round to "0".
            value = ExpBoosterInfoUI::NumberText(user->EF_ComboTimeInc());
            valueText = value + "/s";
            return true;
        case EEffectType::BonusExp:
            value = std::to_string(user->EF_BonusExp());
            valueText = value;
            return true;
    }
    // An effect without a case leaves both strings untouched, and UpdateUI skips its row.
    return false;
}

void LevelInfoUI::Open() {
    UIManager_Game::EnqueueOpenedUI(this);
    UIBase::Open();
    ChangeBackground(0.2f);
    const UserInfo* user = UserInfo::Instance();
    if (user) {
        if (engine::Label* title = titleTxt.Get())
            title->SetText("<color=white>LEVEL</color> " + std::to_string(user->CurLevel()));
        // The casts make this a float division: 30 of 120 fills 0.25 of the bar. A maximum of 0
        // gives an empty bar instead of a division by zero.
        if (engine::Image* gauge = expGaugeBar.Get())
            gauge->SetFillAmount(
                user->MaxExp() > 0 ? static_cast<float>(user->CurExp()) / static_cast<float>(user->MaxExp()) : 0.f);
    }
    UpdateUI();
}

void LevelInfoUI::Close() {
    ChangeBackground(0.4f);
    UIBase::Close();
    UIManager_Game::DequeueOpenedUI();
}

void LevelInfoUI::UpdateUI() {
    const UserInfo* user = UserInfo::Instance();
    if (!user) return;
    for (const auto& ref : items()) {
        LevelInfoItem* item = ref.Get();
        if (!item) continue;
        std::string value, valueText;
        if (!TryGetEffectValue(item->effectType, value, valueText))
            continue;  // a row of no known effect keeps its look
        // The frame is the image of the row's button. Each part of a row is tested on its own, so
        // a row may lack any of them.
        engine::Image* frame = item->btn ? item->btn->image() : nullptr;
        // The id names the icon sprite and is also part of the key of the description.
        const std::string id = GLOBAL::GetLevelEffectID(item->effectType);
        if (user->CheckActivatedEffect(item->effectType)) {
            if (frame) frame->SetSprite(unlockedBtnSprite);
            if (engine::Image* icon = item->effectIcon.Get()) {
                // An earlier draw may have switched the icon off in the locked branch, so it is
                // switched on again here.
                icon->gameObject()->SetActive(true);
                icon->SetSprite(id);
            }
            if (engine::Label* name = item->effectName.Get())
                name->SetText(
                    engine::Localization::Format(engine::Localization::Term("Skill/" + id + "_Des"), {value}));
            if (engine::Label* v = item->effectValue.Get()) v->SetText(valueText);
        } else {
            if (frame) frame->SetSprite(lockedBtnSprite);
            if (engine::Image* icon = item->effectIcon.Get()) icon->gameObject()->SetActive(false);
            if (engine::Label* name = item->effectName.Get())
                name->SetText("<material=\"BMJUA_ttf Material - S2\">" + engine::Localization::Term("Message/6"));
            if (engine::Label* v = item->effectValue.Get()) v->SetText("");
        }
    }
}

}  // namespace quorvane
