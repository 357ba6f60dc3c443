// The boss-clear panel: shown after a boss stage is won. It announces the
// clear and runs the experience bar forward through the experience the boss
// gave, then through the running exp booster and the bonus-experience level
// effect, marking a level-up whenever the bar passes its end; after a
// level-up it hands over to the new-level effect panel. Everything follows
// the game clock.
#pragma once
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

class IngameBossClearUI : public BossClearPanel {
public:
    // Designer-set.
    engine::Ref<engine::RectTransform> expSliderBarFrameRtf;
    engine::Ref<engine::Image> expSliderBar;
    engine::Ref<engine::Label> mainMsgTxt;
    engine::Ref<engine::Label> levelUpTxt;

    int MinExp = 0;
    int MaxExp = 0;
    int AddExp = 0;
    int StartExp = 0;
    int StartLevel = 0;
    float Duration = 0.5f;

    void SetData(int minExp, int maxExp, int addExp, int startExp, int startLevel) override;
    // Shows the panel and starts its opening Routine.
    void Open() override;
    // Ends on the first frame on which the panel is hidden.
    engine::Routine WaitForClose() override;

    // Where the bar stands for an amount of experience: 0 at MinExp, 1 at MaxExp.
    float GetPosition(float exp) const;
    // The effect presented after a level-up to `level` (none outside 1..7).
    static bool TryGetNewLevelEffect(int level, EEffectType& effectType);
    bool IsLevelUpShowing() const;

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    engine::Routine Opening();
    engine::Routine RunBar(float start, float end, float speed);
    engine::Routine RunExtraExp(float fromExp, float gain, const char* headline, float pause);
    void SetFill(float position);
    void ShowLevelUp();
    void HideLevelUp();
    void ShowHeadline(const char* text);

    engine::Tween levelUpBlink;
};

}  // namespace quorvane
