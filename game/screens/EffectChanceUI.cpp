/*
 * Plays a short timed banner: Open lines up the entrance and exit tweens at once, together with a
 * delayed call that closes the panel. SetData has to come before Open, because the exit times are
 * worked out from the stored Duration as Open runs. Awake keeps the light's designed scale, which
 * the icon's fade-in callback puts back on each play, since the exit shrinks the light to zero. An
 * early Close cancels the delayed call, and WaitClose lets a routine follow the panel's opened
 * state by polling.
 */
#include "game/screens/EffectChanceUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/core/GLOBAL.h"
#include "game/fx/AudioManager.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(EffectChanceUI);

void EffectChanceUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("foreUIRtf", foreUIRtf);
    f("effectIcon", effectIcon);
    f("effectNameTxt", effectNameTxt);
    f("lightingPs", lightingPs);
}

void EffectChanceUI::Awake() {
    // Read before a play can shrink the light; without a light the scale keeps its default of 1,
    // 1, 1.
    if (engine::GameObject* light = lightingPs.Get()) LightingPsOriginScale = light->transform().LocalScale();
    if (engine::Image* icon = effectIcon.Get()) {
        if (auto* rt = icon->rectTransform()) rt->Sync();
        EffectIconOriginPos = icon->transform().Position();
    }
}

void EffectChanceUI::KillTweens() {
    for (const engine::Tween& t : tweens) t.Kill();
    tweens.clear();
}

// Returns string literals, so the pointer stays valid for the whole run and needs no freeing.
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
    // Reached only by a value outside the cases above; the switch has no default.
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
    // 0 s: the sound; the name at nothing, the icon big and transparent.
    AudioManager::PlaySfx("EffectChance_1");
    UIBase::Open();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(true);
    engine::Label* name = effectNameTxt.Get();
    engine::Image* icon = effectIcon.Get();
    engine::GameObject* light = lightingPs.Get();
    // The light stays off until the icon has landed; the fade-in callback below turns it on.
    if (light) light->SetActive(false);
    if (name) name->transform().SetLocalScale({0, 0, 0});
    if (icon) {
        icon->transform().SetLocalScale({3, 3, 3});
        engine::Color c = icon->color();
        // Only the alpha is cleared, so the icon keeps its tint when it fades in.
        c.a = 0;
        icon->SetColor(c);
        // 0 -> 0.2 s: the icon lands.
        tweens.push_back(engine::DOScale(icon->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutBack).SetUpdate(true));
        tweens.push_back(engine::DOFade(*icon, 1.f, 0.2f)
                             .SetEase(engine::Ease::InCirc)
                             .SetUpdate(true)
                             .OnComplete([ref = engine::Ref<EffectChanceUI>(this)] {
                                 // 0.2 s: the light behind it.
                                 engine::GameObject* l = ref ? ref->lightingPs.Get() : nullptr;
                                 // Both the banner and its light are looked up again when the fade
                                 // ends, as either may be gone by then.
                                 if (!l) return;
                                 // The exit tween of an earlier play leaves the scale at 0, so
                                 // without this line the light would be active but invisible from
                                 // the second play on.
                                 l->transform().SetLocalScale(ref->LightingPsOriginScale);
                                 l->SetActive(true);
                             }));
    }
    // 0.2 -> 0.5 s: the name.
    if (name)
        tweens.push_back(engine::DOScale(name->transform(), 1.f, 0.3f)
                             .SetEase(engine::Ease::OutBack)
                             .SetDelay(0.2f)
                             .SetUpdate(true));
    // Duration - 0.4 s: the name goes; Duration - 0.2 s: the icon and the light go.
    const float nameOut = Duration - 0.4f > 0 ? Duration - 0.4f : 0;
    // Both delays count from Open and are held at 0 for short banners. With Duration 2 the name
    // shrinks from 1.6 to 1.8 s and the icon from 1.8 to 2 s; with Duration 0.3 the name's delay
    // would be -0.1 and becomes 0, while the icon's is 0.1.
    const float iconOut = Duration - 0.2f > 0 ? Duration - 0.2f : 0;
    if (name)
        tweens.push_back(engine::DOScale(name->transform(), 0.f, 0.2f)
                             .SetEase(engine::Ease::OutBack)
                             .SetDelay(nameOut)
                             .SetUpdate(true));
    if (icon) {
        tweens.push_back(engine::DOScale(icon->transform(), 0.f, 0.2f)
                             .SetEase(engine::Ease::OutCubic)
                             .SetDelay(iconOut)
                             .SetUpdate(true));
        tweens.push_back(
            engine::DOFade(*icon, 0.f, 0.2f).SetEase(engine::Ease::OutCubic).SetDelay(iconOut).SetUpdate(true));
    }
    // Taking 0.14 s instead of 0.2 s, the light is gone 0.06 s before the icon.
    if (light)
        tweens.push_back(engine::DOScale(light->transform(), 0.f, 0.14f)
                             .SetEase(engine::Ease::OutCubic)
                             .SetDelay(iconOut)
                             .SetUpdate(true));
    // Duration: the light stops and the banner closes.
    closeCall.Kill();
    closeCall = engine::Tween::DelayedCall(Duration, [ref = engine::Ref<EffectChanceUI>(this)] {
        if (!ref) return;
        if (engine::GameObject* l = ref->lightingPs.Get()) l->SetActive(false);
        ref->Close();
    });
}

void EffectChanceUI::Close() {
    // A pending delayed call must not outlive this closing, or it would shut a banner opened again
    // in the meantime.
    closeCall.Kill();
    if (engine::RectTransform* fore = foreUIRtf.Get()) fore->gameObject()->SetActive(false);
    UIBase::Close();
}

engine::Routine EffectChanceUI::WaitClose() {
    // The opened state is first tested a frame later, so an Open made later in the same frame
    // still counts.
    co_await engine::NextFrame{};
    // Also ends when the banner itself no longer exists.
    co_await engine::WaitWhile{[ref = engine::Ref<EffectChanceUI>(this)] { return ref && ref->isOpened(); }};
}

}  // namespace quorvane
