// The effect-chance banner: a short banner played in a game when a
// chance-based level effect fires (a second attack, a last life). It runs on
// real time and closes itself after Duration seconds.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class EffectChanceUI : public EffectChancePanel {
public:
    // Designer-set.
    engine::Ref<engine::RectTransform> foreUIRtf;
    engine::Ref<engine::Image> effectIcon;
    engine::Ref<engine::Label> effectNameTxt;
    engine::ObjectRef lightingPs;  // the light behind the icon (a particle effect)

    engine::Vector3 LightingPsOriginScale{1, 1, 1};
    engine::Vector3 EffectIconOriginPos{0, 0, 0};

    float Duration = 0;
    EEffectType EffectType = EEffectType::SecondAttack;  // of the last SetData
    int OpenCount() const { return openCount; }

    // Duration := duration; icon := the effect's sprite; name := the enumeration value's name.
    void SetData(EEffectType effectType, float duration) override;
    void Open() override;
    void Close() override;
    // Waits one frame, then until the banner is no longer active.
    engine::Routine WaitClose() override;

    // "LastLife" for EEffectType::LastLife.
    static const char* EffectTypeName(EEffectType effectType);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void KillTweens();
    std::vector<engine::Tween> tweens;
    engine::Tween closeCall;
    int openCount = 0;
};

}  // namespace quorvane
