// The end-of-game screen: the stage reached and the score (and, after a
// classic game, the best score), buttons to retry or go home, from stage 4 on
// a rewarded video that pays VideoAdsRewardAmount coins, and "watch again",
// which plays the game just ended back (its replay) when it was recorded.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdShowResult.h"
#include "game/ui/UIBase.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

namespace quorvane {

class CustomButton;

class IngameResultUI : public UIBase {
public:
    static constexpr const char* kBestScoreTerm = "UI/BestScoreValue";
    // Designer-set.
    engine::Ref<engine::RectTransform> scorePannelRtf;
    engine::Ref<engine::RectTransform> stagePannelRtf;
    engine::Ref<engine::Label> curStageTxt;
    engine::Ref<engine::Label> curScoreTxt;
    engine::Ref<engine::Label> bestScoreTxt;  // "BEST {0}" after a classic game; hidden after a challenge
    engine::Ref<CustomButton> retryBtn;
    engine::Ref<CustomButton> adsRewardBtn;
    engine::Ref<CustomButton> homeBtn;
    engine::Ref<engine::Label> homeBtnLabel;
    engine::Ref<CustomButton> watchAgainBtn;

    int CurStage = 0;
    int CurScore = 0;
    std::string CurStageName;
    engine::Vector2 ScorePannelOriginPos() const { return scorePannelOriginPos; }
    // Where the retry button stands with the video button beside it, and alone.
    engine::Vector2 RetryBtnOriginPos() const { return retryBtnOriginPos; }
    engine::Vector2 RetryBtnAlonePos() const { return retryBtnAlonePos; }

    // Classic: the stage level and score.
    void SetData(int curStage, int curScore);
    // Challenge: curStage is the overall challenge stage level (sets of five).
    void SetChallengeData(int curStage, int curScore);
    // The entrance.
    void Open() override;
    void OnClickRetryBtn();
    void OnClickHomeBtn();
    // The video reward.
    void OnClickAdsRewardBtn();
    // The game just ended, played back.
    void OnClickWatchAgainBtn();

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    void OnVideoFinished(AdShowResult result);
    void KillTweens();

    engine::Vector2 scorePannelOriginPos{0, 0};
    engine::Vector2 retryBtnOriginPos{0, 0}, retryBtnAlonePos{0, 0};
    std::vector<engine::Tween> tweens;
};

}  // namespace quorvane
