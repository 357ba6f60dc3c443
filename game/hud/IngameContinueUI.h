// The continue screen: offered after a lost game from stage 4 on. It shows
// the stage reached (bent along an arc), the score and the equipped
// projectile, counts down StartTime seconds, and hands the game back with
// GameManager::ContinueGame or ends it with GameManager::EndGameProc, exactly
// once, one second after the choice (or the time-out).
#pragma once
#include <string>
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

class CustomButton;

class IngameContinueUI : public ContinuePanel {
public:
    static constexpr float kClassicArcDegrees = 22;
    static constexpr float kChallengeArcDegrees = 30;
    static constexpr float kTagXAtEmpty = -925;  // the seconds tag's anchored x at fill 0
    static constexpr float kTagXAtFull = -180;   // ... and at fill 1

    // Designer-set.
    engine::Ref<engine::RectTransform> curStagePannelRtf;
    engine::Ref<engine::Label> curStageTxt;  // carries the arc of its curved text (Label::arcDegrees)
    engine::Ref<engine::Label> curScoreTxt;
    engine::Ref<engine::Image> projectileImg;
    engine::Ref<engine::RectTransform> remainTimeBarFrameRtf;
    engine::Ref<engine::Image> remainTimeBar;
    engine::Ref<engine::RectTransform> remainTimeFrameRtf;
    engine::Ref<engine::Label> remainTimeTxt;
    engine::Ref<CustomButton> continueBtn;
    engine::Ref<CustomButton> skipBtn;
    engine::Ref<engine::Label> skipBtnLabel;

    std::string ProjectileId;
    float StartTime = 0;
    float RemainTime = 0;
    engine::Vector3 ProjectileImgOriginPos() const { return projectileImgOriginPos; }
    engine::Vector3 CurScoreTxtOriginPos() const { return curScoreTxtOriginPos; }
    engine::Vector3 ContinueBtnOriginPos() const { return continueBtnOriginPos; }
    engine::Vector3 SkipBtnOriginPos() const { return skipBtnOriginPos; }
    bool IsLocked() const { return isLocked; }

    void SetData(const std::string& stageName, EGameMode gameMode, int curScore, float startTime,
                 const std::string& projectileId) override;
    // The intro and, 1 s later, the countdown.
    void Open() override;
    void OnClickContinueBtn();
    void OnClickSkipBtn();
    // The outro and the hand-over to the game; only while the panel is open.
    void Closing(bool isSkip);

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    engine::Routine Countdown();
    void PlaceTag(float fill);
    void KillTweens();
    void Keep(engine::Tween t) { tweens.push_back(t); }

    engine::Vector3 projectileImgOriginPos{0, 0, 0};
    engine::Vector3 curScoreTxtOriginPos{0, 0, 0};
    engine::Vector3 continueBtnOriginPos{0, 0, 0};
    engine::Vector3 skipBtnOriginPos{0, 0, 0};
    bool isLocked = false;
    engine::RoutineHandle countdown;
    std::vector<engine::Tween> tweens;
};

}  // namespace quorvane
