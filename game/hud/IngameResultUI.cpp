/*
 * Fills the end-of-game panel, brings its parts in one after another and answers its buttons.
 * SetData or SetChallengeData must run before Open: they store the stage number and name that
 * Open's delayed calls read later. Those calls and the animations share one list, which the next
 * Open kills and empties first. Retry, home and replay clicks are passed to the game manager or
 * the replay system. The video click leads to OnVideoFinished, which requests the coins from the
 * backend while the screen is locked.
 */
#include "game/hud/IngameResultUI.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/fx/Fx_ParticleTarget.h"
#include "game/gameplay/GameManager.h"
#include "game/online/NetworkManager.h"
#include "game/online/UsageEvents.h"
#include "game/replay/ReplaySystem.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(IngameResultUI);

void IngameResultUI::VisitFields(engine::Fields& f) {
    UIBase::VisitFields(f);
    f("scorePannelRtf", scorePannelRtf);
    f("stagePannelRtf", stagePannelRtf);
    f("curStageTxt", curStageTxt);
    f("curScoreTxt", curScoreTxt);
    f("bestScoreTxt", bestScoreTxt);
    f("retryBtn", retryBtn);
    f("adsRewardBtn", adsRewardBtn);
    f("homeBtn", homeBtn);
    f("homeBtnLabel", homeBtnLabel);
    f("watchAgainBtn", watchAgainBtn);
}

void IngameResultUI::Awake() {
    if (engine::RectTransform* score = scorePannelRtf.Get()) scorePannelOriginPos = score->anchoredPosition;
    // The retry button's two places: its designed one beside the video button,
    // and alone in the middle of the pair when there is no video button.
    if (CustomButton* retry = retryBtn.Get())
        if (auto* rt = retry->gameObject()->GetComponent<engine::RectTransform>()) {
            retryBtnOriginPos = rt->anchoredPosition;
            // Stays in force when there is no video button to measure. Otherwise x becomes the
            // midpoint: retry at -150 and video at 250 give 50, with y kept.
            retryBtnAlonePos = retryBtnOriginPos;
            if (CustomButton* ads = adsRewardBtn.Get())
                if (auto* adsRt = ads->gameObject()->GetComponent<engine::RectTransform>())
                    retryBtnAlonePos.x = (retryBtnOriginPos.x + adsRt->anchoredPosition.x) / 2;
        }
    // The listeners hold this handle rather than a bare pointer, so a click that arrives after the
    // panel is gone does nothing.
    engine::Ref<IngameResultUI> self(this);
    if (CustomButton* b = retryBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickRetryBtn();
        });
    if (CustomButton* b = homeBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickHomeBtn();
        });
    if (CustomButton* b = adsRewardBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickAdsRewardBtn();
        });
    if (CustomButton* b = watchAgainBtn.Get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickWatchAgainBtn();
        });
}

void IngameResultUI::SetData(int curStage, int curScore) {
    CurStage = curStage;
    CurScore = curScore;
    CurStageName = "STAGE " + std::to_string(curStage);
    if (engine::Label* txt = curStageTxt.Get()) txt->SetText("");
    if (engine::Label* txt = curScoreTxt.Get()) txt->SetText(std::to_string(curScore));
    // The best classic score beside it (the game's end has already raised it to this score if higher).
    if (engine::Label* best = bestScoreTxt.Get()) {
        const GameManager* gm = GameManager::Instance();
        // Taking the larger value keeps the best from showing below the current score, and still
        // gives a number when there is no game manager.
        const int bestScore = std::max(gm ? gm->MaxScore : 0, curScore);
        best->SetText(
            engine::Localization::Format(engine::Localization::Term(kBestScoreTerm), {std::to_string(bestScore)}));
        // Needed when the panel was last filled by SetChallengeData, which hides this label.
        best->gameObject()->SetActive(true);
    }
}

void IngameResultUI::SetChallengeData(int curStage, int curScore) {
    // Stages count on across the sets of five: overall stage 7 is stage 2 of set 2.
    const int perSet = GLOBAL::ChallengeNomberOfStagesPerSet;
    // Counting from 0 keeps the last stage in its own set: with five per set, stage 5 has index 4
    // and is stage 5 of set 1, while stage 6 has index 5 and is stage 1 of set 2. A stage of 0 or
    // less is treated as stage 1.
    const int index = curStage > 0 ? curStage - 1 : 0;
    CurStage = index % perSet + 1;
    CurScore = curScore;
    CurStageName = "CHALLENGE " + std::to_string(index / perSet + 1);
    if (engine::Label* txt = curStageTxt.Get()) txt->SetText("");
    if (engine::Label* txt = curScoreTxt.Get()) txt->SetText(std::to_string(curScore));
    // The best score is the classic game's: it does not belong to a challenge's set.
    if (engine::Label* best = bestScoreTxt.Get()) best->gameObject()->SetActive(false);
}

// The list also holds the delayed calls, so killing it stops the steps of an earlier Open that
// have not fired yet.
void IngameResultUI::KillTweens() {
    for (const engine::Tween& t : tweens) t.Kill();
    tweens.clear();
}

void IngameResultUI::Open() {
    KillTweens();
    // 1. The score panel stretches in; the stage panel and the buttons wait.
    UIBase::Open();
    auto show = [](engine::Component* c, bool on) {
        if (c) c->gameObject()->SetActive(on);
    };
    show(scorePannelRtf.Get(), true);
    show(stagePannelRtf.Get(), false);
    show(retryBtn.Get(), false);
    show(adsRewardBtn.Get(), false);
    show(homeBtn.Get(), false);
    show(watchAgainBtn.Get(), false);
    if (engine::RectTransform* score = scorePannelRtf.Get()) {
        score->transform().SetLocalScale({0.5f, 0, 0});
        tweens.push_back(engine::DOScale(score->transform(), 1.f, 0.2f).SetEase(engine::Ease::OutBack));
    }
    engine::Ref<IngameResultUI> self(this);
    // Uses self unchecked, so a caller must test it first, as the delayed steps below do. Each
    // tween it starts joins the list and is killed with it.
    auto popIn = [self](engine::Component* c, float duration) {
        if (!c) return;
        c->gameObject()->SetActive(true);
        c->transform().SetLocalScale({0, 0, 0});
        self->tweens.push_back(engine::DOScale(c->transform(), 1.f, duration).SetEase(engine::Ease::OutBack));
    };
    // 2. At 0.3 s the stage panel with the stage name.
    tweens.push_back(engine::Tween::DelayedCall(0.3f, [self, popIn] {
        // The panel may have been closed or destroyed during the delay; then the step must not
        // switch anything on.
        if (!self || !self->isOpened()) return;
        if (engine::Label* txt = self->curStageTxt.Get()) txt->SetText(self->CurStageName);
        popIn(self->stagePannelRtf.Get(), 0.3f);
    }));
    // 3. At 0.4 s retry, and the video reward from stage 4 on.
    tweens.push_back(engine::Tween::DelayedCall(0.4f, [self, popIn] {
        if (!self || !self->isOpened()) return;
        // After SetChallengeData, CurStage counts within the set, so overall stage 9 (stage 4 of
        // set 2) offers the video and overall stage 7 (stage 2) does not.
        const bool video = self->CurStage >= 4;
        // Moved while still hidden, so the button does not jump once it is visible. Both cases set
        // the place, since the last Open may have used the other one.
        if (CustomButton* retry = self->retryBtn.Get())
            if (auto* rt = retry->gameObject()->GetComponent<engine::RectTransform>())
                rt->anchoredPosition = video ? self->retryBtnOriginPos : self->retryBtnAlonePos;
        popIn(self->retryBtn.Get(), 0.5f);
        CustomButton* ads = self->adsRewardBtn.Get();
        if (!ads) return;
        if (!video) {
            ads->gameObject()->SetActive(false);
            return;
        }
        popIn(ads, 0.5f);
        if (engine::Label* label = ads->label())
            label->SetText("+" + std::to_string(GameSettingManager::VideoAdsRewardAmount()));
    }));
    // 4. At 0.5 s home.
    tweens.push_back(engine::Tween::DelayedCall(0.5f, [self, popIn] {
        if (!self || !self->isOpened()) return;
        popIn(self->homeBtn.Get(), 0.3f);
    }));
    // And at 0.6 s "watch again", when the game just ended was recorded.
    tweens.push_back(engine::Tween::DelayedCall(0.6f, [self, popIn] {
        if (!self || !self->isOpened()) return;
        const ReplaySystem* replays = ReplaySystem::Current();
        // Asked when the step fires, not when Open ran; without a recording the button stays
        // hidden.
        if (replays && replays->LastRecorded()) popIn(self->watchAgainBtn.Get(), 0.3f);
    }));
}

void IngameResultUI::OnClickWatchAgainBtn() {
    ReplaySystem* replays = ReplaySystem::Current();
    if (!replays || !replays->LastRecorded()) return;
    std::string why;
    if (!replays->Play(*replays->LastRecorded(), &why))
        engine::ReportProblem("the game cannot be watched again: " + why);
}

void IngameResultUI::OnClickRetryBtn() {
    if (GameManager* gm = GameManager::Instance()) gm->RetryGame();
}

void IngameResultUI::OnClickHomeBtn() {
    if (GameManager* gm = GameManager::Instance()) gm->FinishGame();
}

void IngameResultUI::OnClickAdsRewardBtn() {
    // 1. The usage event of the video's start, then the video.
    UsageEvents::Send("ads_video_reward", {{"start", ""}});
    AdsManager* ads = AdsManager::Instance();
    engine::Ref<IngameResultUI> self(this);
    auto onFinished = [self](AdShowResult result) {
        if (self) self->OnVideoFinished(result);
    };
    // With no ads manager the click still ends in OnVideoFinished, so the end event is sent and
    // the player sees the failure message.
    if (!ads) {
        onFinished(AdShowResult::Failed);
        return;
    }
    ads->ShowRewardedVideoAds(onFinished);
}

void IngameResultUI::OnVideoFinished(AdShowResult result) {
    // 2. The usage event of its end.
    UsageEvents::Send("ads_video_reward", {{"end", AdShowResultName(result)}});
    // Failed and Skipped leave the reward button in place and pay nothing; Finished alone goes on
    // to the payout below.
    switch (result) {
        case AdShowResult::Failed:
            UIManager_Overlay::ShowMessageBoxUI(engine::Localization::Term("Common/알림"),
                                                engine::Localization::Term("Message/9"),
                                                engine::Localization::Term("Common/확인"), [] {
                                                    if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI())
                                                        box->Close();
                                                });
            return;
        case AdShowResult::Skipped: return;
        case AdShowResult::Finished: break;
    }
    // Finished: the coins through the backend, behind the lock; the button goes at once.
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    // Read once and captured, so the coins requested and the particles shown come from the same
    // number.
    const int amount = GameSettingManager::VideoAdsRewardAmount();
    // Hidden before the backend answers, so the button cannot be pressed again during this
    // showing.
    if (CustomButton* ads = adsRewardBtn.Get()) ads->gameObject()->SetActive(false);
    engine::Ref<IngameResultUI> self(this);
    NetworkManager::AddGold(amount, [self, amount](const std::string& answer) {
        engine::Log::Info("AddGold: " + answer);
        if (answer == NetworkManager::RESULT_SUCCESS || answer == NetworkManager::RESULT_LOCAL_PROC) {
            IGameScreen* ui = GameManager::GameUI();
            if (ui && self)
                ui->ShowTakeGoldParticle5(Fx_ParticleTarget::WorldPositionOf(self->gameObject()), amount / 5);
        }
        // Outside the tests above, so the lock is lifted on failure too, and even when the panel
        // is gone.
        UIManager_Overlay::HideScreenLockUI();
    });
}

}  // namespace quorvane
