#include "game/screens/EffectChanceUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GLOBAL.h"
#include "game/fx/AudioManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(EffectChanceUI);

void EffectChanceUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("foreUIRtf", foreUIRtf);
    f("effectIcon", effectIcon);
    f("effectNameTxt", effectNameTxt);
}

const char* EffectChanceUI::EffectTypeName(EEffectType effectType) {
    switch (effectType) {
        case EEffectType::SecondAttack: return "SecondAttack";
        case EEffectType::BonusAttack: return "BonusAttack";
        case EEffectType::LastLife: return "LastLife";
        case EEffectType::ProjectileSpeedUp: return "ProjectileSpeedUp";
        case EEffectType::GoldArmyTransformation: return "GoldArmyTransformation";
        case EEffectType::ComboTimeInc: return "ComboTimeInc";
        case EEffectType::BonusExp: return "BonusExp";
    }
    return "";
}

void EffectChanceUI::SetData(EEffectType effectType, float duration) {
    Duration = duration;
    EffectType = effectType;
    if (engine::Image* icon = effectIcon.Get()) icon->SetSprite(GLOBAL::GetLevelEffectID(effectType));
    if (engine::Label* name = effectNameTxt.Get()) name->SetText(EffectTypeName(effectType));
}

void EffectChanceUI::Open() {
    // The banner plays on real time, so it also runs while the game clock is stopped.
    ++openCount;
    AudioManager::PlaySfx("EffectChance_1");
    UIBase::Open();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(true);
    closeCall.Kill();
    closeCall = engine::Tween::DelayedCall(Duration, [ref = engine::Ref<EffectChanceUI>(this)] {
        if (ref) ref->Close();
    });
}

void EffectChanceUI::Close() {
    closeCall.Kill();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(false);
    UIBase::Close();
}

engine::Routine EffectChanceUI::WaitClose() {
    co_await engine::NextFrame{};
    co_await engine::WaitWhile{[ref = engine::Ref<EffectChanceUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
