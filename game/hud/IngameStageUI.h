// The stage banner: a short animated banner when a bonus or boss stage
// begins. It slides and stretches in, stays, slides out, and closes itself
// after Duration seconds of real time (its tweens follow the game clock).
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/GameScreen.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
}

namespace quorvane {

class IngameStageUI : public StageBannerPanel {
public:
    static constexpr float kSlideUnits = 8;  // world units the text slides in from and out to

    engine::Ref<engine::Label> stageTxt;  // designer-set
    float Duration = 0;
    bool IsBoss = false;

    engine::Vector3 StageTxtOriginPos() const { return stageTxtOriginPos; }

    // Stores the banner text, how long it stays and the boss flag.
    void SetData(const std::string& stageName, float duration, bool isBoss) override;
    // The banner animation; closes itself after Duration.
    void Open() override;
    void Close() override;
    // Ends on the first frame on which the panel is hidden.
    engine::Routine WaitClose() override;

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void KillTweens();

    engine::Vector3 stageTxtOriginPos{0, 0, 0};
    engine::Tween tweens[6];
    engine::Tween closeCall;
};

}  // namespace quorvane
