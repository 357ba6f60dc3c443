// The in-game HUD and the panels that close out play: the stage banner, the
// combo and full-combo panels, the continue screen, the boss-clear panel and
// the result screen, through what the game cycles rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/localization/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdsManager.h"
#include "game/hud/IngameBossClearUI.h"
#include "game/hud/IngameComboUI.h"
#include "game/hud/IngameContinueUI.h"
#include "game/hud/IngameFullComboUI.h"
#include "game/hud/IngameResultUI.h"
#include "game/hud/IngameStageUI.h"
#include "game/profile/ExpBoosterInfo.h"
#include "game/screens/NewLevelEffectUI.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;
using engine::Vector3;

namespace {

class Hud : public gameplay_test::GameplayFixture {
protected:
    // Goes through the UI system as a real press does, where some tests call the panel's handler
    // directly. The ASSERT leaves only this helper, so the test itself runs on if the button is
    // missing.
    void Click(CustomButton* button) {
        ASSERT_TRUE(button);
        engine::UISystem::Click(button->gameObject());
        Frames(1);
    }
    static float Alpha(const engine::Graphic* g) { return g->color().a; }
};

// ---- stage banner ---------------------------------------------------------------------

class StageBanner : public Hud, public testing::WithParamInterface<float> {};

TEST_P(StageBanner, ABonusBannerIsInAt03LeavesAt06IsGoneAt09AndClosesAt1InRealTime) {
    const float timeScale = GetParam();
    IngameStageUI* banner = ui->IngameStageUI();
    ASSERT_TRUE(banner);
    engine::Label* txt = banner->stageTxt.Get();
    banner->SetData("<color=#ffe400ff>BONUS</color>\n\rSTAGE", 1, false);
    // Set before Open, so the whole life of the banner runs at this speed.
    engine::Time::SetTimeScale(timeScale);
    banner->Open();
    const Vector3 origin = banner->StageTxtOriginPos();  // taken when the panel first came up
    EXPECT_EQ(txt->text(), "<color=#ffe400ff>BONUS</color>\n\rSTAGE");
    // The text starts at half width and no height, to the right of its place, and grows as it
    // slides in.
    EXPECT_EQ(txt->transform().LocalScale(), (Vector3{0.5f, 0, 0}));
    EXPECT_GT(txt->transform().Position().x, origin.x);
    Frames(18);  // 0.3 s
    if (timeScale > 0) {
        EXPECT_EQ(txt->transform().LocalScale(), (Vector3{1, 1, 1}));
        EXPECT_NEAR(txt->transform().Position().x, origin.x, 1e-3);
        EXPECT_FLOAT_EQ(Alpha(txt), 1);
    } else {
        // With the clock stopped the fade-in makes no progress, so the text stays invisible until
        // the banner closes.
        EXPECT_FLOAT_EQ(Alpha(txt), 0);  // its tweens follow the stopped game clock
    }
    // 18 + 17 = 35 frames, 0.583 s.
    Frames(17);  // just before 0.6 s: still in place
    if (timeScale > 0) { EXPECT_NEAR(txt->transform().Position().x, origin.x, 1e-3); }
    // 37 frames, 0.617 s. Stopping on both sides of 0.6 s pins the moment the text starts to leave
    // without relying on the exact frame.
    Frames(2);  // just after 0.6 s: leaving
    if (timeScale > 0) { EXPECT_LT(txt->transform().Position().x, origin.x); }
    Frames(17);  // 0.9 s: gone
    if (timeScale > 0) {
        EXPECT_FLOAT_EQ(Alpha(txt), 0);
        // It entered from the right and goes out to the left, shrunk to its starting scale.
        EXPECT_LT(txt->transform().Position().x, origin.x);
        EXPECT_EQ(txt->transform().LocalScale(), (Vector3{0.5f, 0, 0}));
    }
    // 54 + 5 = 59 frames, one short of the second.
    Frames(5);
    EXPECT_TRUE(banner->isOpened());
    // This holds in both runs: the close does not wait for the tweens, so a stopped game clock
    // cannot leave the banner on screen.
    Frames(1);  // 1.0 s of real time, whatever the game clock does
    EXPECT_FALSE(banner->isOpened());
}

// The same test runs once at normal speed and once with the game clock stopped.
INSTANTIATE_TEST_SUITE_P(GameClock, StageBanner, testing::Values(1.f, 0.f));

// ---- combo panels ---------------------------------------------------------------------

TEST_F(Hud, TheComboTextHasAPointsLineOnlyWhenThereArePoints) {
    IngameComboUI* combo = ui->IngameComboUI();
    combo->Open();
    combo->SetData(12, 0);
    combo->UpdateUI();
    EXPECT_EQ(combo->comboTxt->text(), "Combo 12");
    // UpdateUI sets the scale to zero, and the text then grows to full size within 36 frames, 0.6
    // s.
    EXPECT_EQ(combo->comboTxt->transform().LocalScale(), (Vector3{0, 0, 0}));
    Frames(36);
    EXPECT_NEAR(combo->comboTxt->transform().LocalScale().x, 1, 1e-4);
    combo->SetData(3, 5);
    combo->UpdateUI();
    // With 5 points a second, smaller line follows. With 0 points above there was no such line,
    // not a "+0".
    EXPECT_EQ(combo->comboTxt->text(), "Combo 3\n\r<size=70%><color=white>+5</color></size>");
}

TEST_F(Hud, AFullComboPlaysItsSoundAddsItsPointsAndClosesAfterOneSecondOfGameTime) {
    IngameFullComboUI* full = ui->IngameFullComboUI();
    ASSERT_TRUE(full);
    // The score starts from zero, so the 7 at the end can come only from this panel.
    gm->InitCurScore();
    full->SetData(7, 7);
    full->Open();
    full->UpdateUI();
    EXPECT_EQ(full->comboTxt->text(),
              "FULL COMBO !!\n\r<material=\"BMJUA_ttf Material - Combo\"><size=70%><color=white>+7</color></size>");
    EXPECT_EQ(CountSfx("FullCombo_1"), 1);
    EXPECT_EQ(full->comboTxt->transform().LocalScale(), (Vector3{3, 3, 3}));
    // Half of the panel's second passes on the running clock.
    Frames(30);
    engine::Time::SetTimeScale(0);  // the second is game time
    // A whole real second with the clock stopped. A panel that counted real time would close here.
    Frames(60);
    EXPECT_TRUE(full->isOpened());
    engine::Time::SetTimeScale(1);
    // 30 + 31 = 61 running frames, one more than the second needs.
    Frames(31);
    EXPECT_FALSE(full->isOpened());
    Frames(60 * 4);  // the score particles fly to the score and add their points as they land
    // The points arrive with the particles, after the panel has closed, which is why the score is
    // read only after these 4 s.
    EXPECT_EQ(gm->CurScore, 7);
}

// ---- continue screen --------------------------------------------------------------------

class Continue : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        panel = ui->IngameContinueUI();
        ASSERT_TRUE(panel);
        // Play is off at the start, so IsPlaying turning true can serve as the sign that the panel
        // continued the game.
        gm->IsPlaying = false;
        gm->StageLevel = 5;
    }
    void OpenPanel(EGameMode mode = EGameMode::Classic) {
        // The 10 is the countdown in seconds, which RemainTime starts from.
        panel->SetData(mode == EGameMode::Classic ? "STAGE 5" : "CHALLENGE 2", mode, 120, 10, "PROJ_3");
        panel->Open();
    }
    bool Continued() const { return gm->IsPlaying; }
    // The end of the game is read from its effect, the switch of the game UI to the result screen.
    bool Ended() const { return ui->GameUIMode == EGameUIMode::Result; }
    IngameContinueUI* panel = nullptr;
};

TEST_F(Continue, SetDataBendsTheStageTextByModeAndShowsTheScoreAndTheProjectile) {
    struct Case {
        EGameMode mode;
        const char* text;
        float arc;
    };
    for (const Case& c : {Case{EGameMode::Classic, "STAGE 5", 22}, Case{EGameMode::Challenge, "CHALLENGE 2", 30}}) {
        panel->SetData(c.text, c.mode, 120, 10, "PROJ_3");
        EXPECT_EQ(panel->curStageTxt->text(), c.text);
        EXPECT_FLOAT_EQ(panel->curStageTxt->arcDegrees, c.arc);
    }
    EXPECT_EQ(panel->curScoreTxt->text(), "120");
    EXPECT_EQ(panel->projectileImg->sprite(), "PROJ_3");
    EXPECT_FLOAT_EQ(panel->RemainTime, 10);
}

TEST_F(Continue, TheButtonsAreDeadForTheFirstSecondThenContinueHandsBackOneSecondLater) {
    OpenPanel();
    EXPECT_EQ(panel->remainTimeFrameRtf->anchoredPosition.x, IngameContinueUI::kTagXAtFull);
    Frames(50);
    // Both handlers are called at 0.83 s, inside the dead first second, and must have no effect.
    panel->OnClickContinueBtn();
    panel->OnClickSkipBtn();
    Frames(70);
    // 120 frames in all. Had either press counted, its closing second would have run out by now
    // and the panel would be hidden.
    EXPECT_TRUE(panel->isOpened());
    EXPECT_FALSE(Continued());
    EXPECT_FALSE(Ended());
    // The countdown started at 1 s; at 2 s 59 frames of it have run: 9.02 s left shows 10.
    EXPECT_EQ(panel->remainTimeTxt->text(), "10");
    Frames(6);  // 8.92 s left
    // The number is rounded up: 9.02 s shows 10 and 8.92 s shows 9, so 0 does not appear while
    // time is left.
    EXPECT_EQ(panel->remainTimeTxt->text(), "9");
    // 126 frames less the first 61 leave 65 of countdown: 10 - 65/60 = 8.92 s, or 0.892 of the
    // bar.
    EXPECT_NEAR(panel->remainTimeBar->fillAmount(), 0.892f, 0.002f);
    // The tag follows the end of the bar, from -925 when empty to -180 when full; here it is at
    // about -260.
    EXPECT_NEAR(panel->remainTimeFrameRtf->anchoredPosition.x, -925 + 745 * 0.892f, 2);
    Click(panel->continueBtn.Get());
    // The click already ran one frame, so this makes 59 after the press, just inside the closing
    // second.
    Frames(58);
    EXPECT_FALSE(Continued());
    Frames(2);
    // The continue takes effect only when the closing second is over, together with the panel
    // hiding.
    EXPECT_TRUE(Continued());
    EXPECT_FALSE(Ended());
    EXPECT_FALSE(panel->isOpened());
}

TEST_F(Continue, RunningOutOfTimeEndsTheGameAsASkip) {
    OpenPanel();
    Frames(60 + 600 + 1);  // the intro second, the ten of the countdown, the frame that finds it over
    EXPECT_FLOAT_EQ(panel->RemainTime, 0);
    EXPECT_EQ(panel->remainTimeFrameRtf->anchoredPosition.x, IngameContinueUI::kTagXAtEmpty);
    // Running out locks the panel just as a press does, and the same closing second follows.
    EXPECT_TRUE(panel->IsLocked());
    // A little over one second, so the close has finished whichever frame it falls on.
    Frames(62);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(Continued());
    EXPECT_FALSE(panel->isOpened());
}

TEST_F(Continue, SkipThenContinueWithinTheClosingSecondCallsOnlyTheEndOfTheGame) {
    OpenPanel();
    // 1.5 s: the dead first second is over, so the skip counts.
    Frames(90);
    Click(panel->skipBtn.Get());
    Frames(20);
    // 21 frames after the skip, well inside its closing second. The first choice has locked the
    // panel, so this press must not replace or add to it.
    panel->OnClickContinueBtn();
    Frames(60);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(Continued());
    panel->Closing(false);  // hidden now: nothing happens
    Frames(90);
    EXPECT_FALSE(Continued());
}

// ---- boss-clear panel ------------------------------------------------------------------

class BossClear : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        panel = ui->IngameBossClearUI();
        ASSERT_TRUE(panel);
        // Boosters change how many runs the bar makes, so each test starts with none and adds its
        // own.
        UserInfo::Instance()->expBoosterInfos().clear();
    }
    // Frames until the panel hides (at most `limit`).
    int RunToClose(int limit = 600) {
        // The limit keeps a panel that does not close from hanging the test. The 600 returned then
        // fails the tests that check the frame count.
        int frames = 0;
        while (panel->isOpened() && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    IngameBossClearUI* panel = nullptr;
};

TEST_F(BossClear, TheBarRunsFrom09Towards115WrapsShowsTheLevelUpAndWaitsASecond) {
    SetLevel(1);
    panel->SetData(0, 100, 50, 90, 1);
    panel->Open();
    EXPECT_EQ(panel->mainMsgTxt->text(), "<color=#fff44f>BOSS</color>\n\rCLEAR");
    // The bar starts at 90 on a scale from 0 to 100.
    EXPECT_FLOAT_EQ(panel->expSliderBar->fillAmount(), 0.9f);
    EXPECT_FALSE(panel->IsLevelUpShowing());
    // 24 frames are the 0.4 s wait before the bar moves.
    Frames(1 + 24);  // the first frame, the 0.4 s wait
    Frames(12);      // 0.2 s of the run: 0.9 + 0.2 x 0.5 = 1.0
    Frames(18);      // the run's end: 1.15
    EXPECT_TRUE(panel->IsLevelUpShowing());
    // The bar shows only the part beyond a full one: 1.15 - 1 = 0.15.
    EXPECT_NEAR(panel->expSliderBar->fillAmount(), 0.15f, 0.01f);
    EXPECT_FLOAT_EQ(panel->levelUpTxt->color().g, 1);
    // A second's wait after a level-up, then (level 1: no booster, no bonus) the panel hands over.
    const int rest = RunToClose();
    // One second, give or take two frames for where the waits begin and end.
    EXPECT_NEAR(rest, 60, 2);
    NewLevelEffectUI* next = ui->NewLevelEffectUI();
    EXPECT_TRUE(next->isOpened());
    // The panel that follows presents the effect that belongs to level 1, the level given to
    // SetData.
    EXPECT_EQ(next->EffectType, EEffectType::SecondAttack);
}

TEST_F(BossClear, TheComboCounterMakesWayForThePanelAndTheNewLevelPanelAfterIt) {
    SetLevel(1);
    // Two hits bring up the combo counter, which the boss-clear panel then has to hide.
    gm->AddCombo();
    gm->AddCombo();
    ASSERT_TRUE(ui->IngameComboUI()->isOpened());
    panel->SetData(0, 100, 50, 90, 1);
    panel->Open();
    EXPECT_FALSE(ui->IngameComboUI()->isOpened());
    RunToClose();
    EXPECT_TRUE(ui->NewLevelEffectUI()->isOpened());
    // Closing the first panel must not bring the counter back, as the new-level panel has opened
    // in its place.
    EXPECT_FALSE(ui->IngameComboUI()->isOpened());
    // the next hit shows the running combo again
    gm->AddCombo();
    EXPECT_TRUE(ui->IngameComboUI()->isOpened());
    // Hiding the counter did not reset the combo: 2 + 1 = 3.
    EXPECT_EQ(gm->CurCombo, 3);
}

TEST_F(BossClear, WithoutBoosterOrBonusExperienceThereIsOneRunAndNoLevelUpPanel) {
    struct Case {
        float boosterRatio;  // < 0: no booster in the list
    };
    // The second case puts a booster with ratio 0 in the list, which must act the same as having
    // none.
    for (const Case& c : {Case{-1}, Case{0}}) {
        SetLevel(3);  // BonusExp comes at level 8
        UserInfo::Instance()->expBoosterInfos().clear();
        if (c.boosterRatio >= 0)
            UserInfo::Instance()->expBoosterInfos().push_back({"", "12/31/2099 00:00:00", c.boosterRatio});
        panel->SetData(0, 100, 20, 10, 3);
        panel->Open();
        // One frame, 0.4 s, one run of 0.5 s, 0.4 s.
        EXPECT_NEAR(RunToClose(), 1 + 24 + 30 + 24, 2);
        EXPECT_EQ(panel->mainMsgTxt->text(), "<color=#fff44f>BOSS</color>\n\rCLEAR");
        // The run ends at 20 on a scale from 0 to 100.
        EXPECT_NEAR(panel->expSliderBar->fillAmount(), 0.2f, 0.01f);
        EXPECT_FALSE(ui->NewLevelEffectUI()->isOpened());
    }
}

TEST_F(BossClear, ABoosterRunsASecondBarAtDoubleSpeed) {
    SetLevel(3);
    // The end date lies far ahead, so the booster counts as active when the test runs.
    UserInfo::Instance()->expBoosterInfos().push_back({"", "12/31/2099 00:00:00", 0.5f});
    panel->SetData(0, 100, 20, 10, 3);
    panel->Open();
    // The same 79 frames after which the panel closes when there is no booster. Here it stays open
    // and changes its message.
    Frames(1 + 24 + 30 + 24);
    EXPECT_EQ(panel->mainMsgTxt->text(), "<color=#cbe937>Exp</color>\n\r<color=white>Booster</color>");
    EXPECT_TRUE(panel->isOpened());
    const int rest = RunToClose();
    // The booster's run takes 15 frames where the first took 30, and the usual 0.4 s follows
    // before the panel closes.
    EXPECT_NEAR(rest, 1 + 30 + 15 + 24, 3);
}

TEST_F(BossClear, OnlyLevelsOneToSevenPresentANewEffect) {
    struct Case {
        int level;
        bool shown;
        EEffectType effect;
    };
    for (const Case& c : {Case{1, true, EEffectType::SecondAttack}, Case{2, true, EEffectType::BonusAttack},
                          Case{7, true, EEffectType::BonusExp}, Case{0, false, {}}, Case{8, false, {}}}) {
        EEffectType effect{};
        EXPECT_EQ(IngameBossClearUI::TryGetNewLevelEffect(c.level, effect), c.shown) << c.level;
        // The effect is only compared when the call reports one; otherwise it carries no meaning.
        if (c.shown) { EXPECT_EQ(effect, c.effect); }
    }
    // A level-up to level 9 (bonus experience on) opens no panel.
    SetLevel(9);
    panel->SetData(0, 100, 50, 90, 8);
    panel->Open();
    RunToClose();
    EXPECT_FALSE(ui->NewLevelEffectUI()->isOpened());
}

// ---- result screen -----------------------------------------------------------------------

TEST_F(Hud, ChallengeResultsCountStagesWithinTheirSetOfFive) {
    IngameResultUI* result = ui->IngameResultUI();
    ASSERT_TRUE(result);
    struct Case {
        int overall;
        const char* name;
        int stage;
        bool video;
    };
    // Stages run on through all challenges, five to each: 7 is 5 + 2, so challenge 2, stage 2, and
    // 5 is still the last stage of challenge 1. The video button comes from stage 4 of a set, so
    // overall stage 7 has none.
    for (const Case& c :
         {Case{7, "CHALLENGE 2", 2, false}, Case{9, "CHALLENGE 2", 4, true}, Case{5, "CHALLENGE 1", 5, true}}) {
        result->SetChallengeData(c.overall, 300);
        EXPECT_EQ(result->CurStageName, c.name);
        EXPECT_EQ(result->CurStage, c.stage);
        // The name stays off the screen until the panel has opened, although CurStageName already
        // holds it.
        EXPECT_EQ(result->curStageTxt->text(), "");
        result->Open();
        Frames(18);
        EXPECT_EQ(result->curStageTxt->text(), c.name);
        // 30 frames since Open: by now the buttons are in place too.
        Frames(12);
        EXPECT_EQ(result->adsRewardBtn->gameObject()->activeSelf(), c.video) << c.overall;
        if (c.video) { EXPECT_EQ(result->adsRewardBtn->label()->text(), "+40"); }
        EXPECT_TRUE(result->homeBtn->gameObject()->activeSelf());
        EXPECT_EQ(result->curScoreTxt->text(), "300");
    }
    result->SetData(3, 10);
    // The same panel serves both modes, so data for a normal stage has to replace the challenge
    // name left by the loop.
    EXPECT_EQ(result->CurStageName, "STAGE 3");
}

TEST_F(Hud, TheRetryButtonStandsInTheMiddleWhenNoVideoButtonStandsBesideIt) {
    IngameResultUI* result = ui->IngameResultUI();
    ASSERT_TRUE(result);
    auto* retry = result->retryBtn->gameObject()->GetComponent<engine::RectTransform>();
    auto* video = result->adsRewardBtn->gameObject()->GetComponent<engine::RectTransform>();
    auto* home = result->homeBtn->gameObject()->GetComponent<engine::RectTransform>();
    // Stages without and with the video button alternate, so a retry button moved to the middle
    // for one result has to be back in its own place for the next.
    for (int stage : {3, 4, 2, 9}) {
        SCOPED_TRACE(stage);
        result->SetData(stage, 10);
        result->Open();
        Frames(30);
        // The same threshold of 4 as in the challenges, here on the plain stage number.
        const bool withVideo = stage >= 4;
        EXPECT_EQ(result->adsRewardBtn->gameObject()->activeSelf(), withVideo);
        if (withVideo) {
            EXPECT_EQ(retry->anchoredPosition, result->RetryBtnOriginPos());
            EXPECT_LT(retry->anchoredPosition.x, video->anchoredPosition.x);
        } else {
            // alone, on the middle line of the screen's buttons, under which the home button stands
            EXPECT_FLOAT_EQ(retry->anchoredPosition.x, home->anchoredPosition.x);
            // Only x changes; the button keeps its height.
            EXPECT_FLOAT_EQ(retry->anchoredPosition.y, result->RetryBtnOriginPos().y);
        }
    }
}

TEST_F(Hud, AVideoThatCannotBeShownTellsThePlayerAndPaysNothing) {
    AdsManager* ads = scene().CreateObject("AdsManager")->AddComponent<AdsManager>();
    ASSERT_EQ(AdsManager::Instance(), ads);
    IngameResultUI* result = ui->IngameResultUI();
    // Stage 6 is above the threshold, so the video button is there to click.
    result->SetData(6, 10);
    result->Open();
    Frames(30);
    const int coins = UserInfo::Instance()->Coin();
    Click(result->adsRewardBtn.Get());
    MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isOpened());
    // The text is compared through the localization table, so the test holds in whichever language
    // is loaded.
    EXPECT_EQ(box->MessageTxt()->text(), engine::Localization::Term("Message/9"));
    // The failed attempt leaves no wait behind, and the button and the coins stay as they were.
    EXPECT_FALSE(ads->IsWaiting());
    EXPECT_TRUE(result->adsRewardBtn->gameObject()->activeSelf());
    EXPECT_EQ(UserInfo::Instance()->Coin(), coins);
}

}  // namespace
