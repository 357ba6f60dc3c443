// The game UI manager's modes and the home panels: the pop-ins of home and
// their guard, the challenge button's style, the result screen's reveals, the
// back key, the background scroll, the reward countdown, the tutorial overlay
// under the screen lock, the new-level panel, level info and the booster
// button.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UISystem.h"
#include "game/ads/RewardBtn.h"
#include "game/core/GLOBAL.h"
#include "game/hud/IngameResultUI.h"
#include "game/hud/IngameStageDirectorUI.h"
#include "game/profile/DateTimeText.h"
#include "game/root/AppManager.h"
#include "game/screens/ChallengeUI.h"
#include "game/screens/ExpBoosterInfoUI.h"
#include "game/screens/LevelInfoItem.h"
#include "game/screens/LevelInfoUI.h"
#include "game/screens/NewItemUI.h"
#include "game/screens/NewLevelEffectUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;

namespace {

// Runs on the gameplay fixture's scene, with IsPlaying cleared so a test begins outside play and
// sets the flag itself where it needs it. Seconds and Frames step at 60 frames a second, so 84
// frames are 1.4 s.
class Screens : public gameplay_test::GameplayFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first: gm is used on the very next line.
        GameplayFixture::SetUp();
        gm->IsPlaying = false;
    }
    // Looks at the whole hierarchy, so a component under a switched-off parent counts as hidden
    // too. Null gives false as well, so a false result can also mean that a lookup by name found
    // nothing.
    bool Active(const engine::Component* c) const { return c && c->gameObject()->activeInHierarchy(); }
    // Gives null both when the scene has no object of that name and when the object has no
    // CustomButton, so the result can go straight into Active, which accepts null.
    CustomButton* Button(const char* name) {
        engine::GameObject* o = scene().FindByName(name);
        return o ? o->GetComponent<CustomButton>() : nullptr;
    }
    void Back() {
        // The key is only queued here; the frame run after it lets the game handle it, so a caller
        // can check the outcome as soon as Back returns.
        platform.QueueBackKey();
        Frames(1);
    }
    // The overlay's message box is shared by all screens, so a test that opens it has to close it
    // again before it can tell whether a later step opens it.
    MessageBoxUI* Box() { return UIManager_Overlay::GetMessageBoxUI(); }
};

// ---- home ------------------------------------------------------------------------------

TEST_F(Screens, HomePopInsAfterAGameHasStartedDoNothing) {
    ui->OpenHomeUI();
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Home);
    Seconds(1);
    EXPECT_TRUE(Active(Button("levelInfoBtn")));
    EXPECT_TRUE(Active(ui->UserGoldUI()));
    // Taken after the first pop-ins have sounded, so the later comparison counts just the sounds
    // made once play has begun.
    const int sounds = CountSfx("UIAnimation_1");
    gm->IsPlaying = true;  // a game starts at 1 s
    // Brings the clock to 2.5 s after home opened, well past the 1.4 s and 1.6 s at which the next
    // test sees the start and challenge buttons. Their pop-ins fell due during play and had to do
    // nothing.
    Seconds(1.5f);
    EXPECT_EQ(CountSfx("UIAnimation_1"), sounds);
    EXPECT_FALSE(Active(Button("gameStartBtn")));
    EXPECT_FALSE(Active(Button("challengeBtn")));
    EXPECT_FALSE(Active(ui->ExpBoosterInfoUI()));
}

TEST_F(Screens, WithoutAGameTheStartAndChallengeButtonsPopInAndTheCharacterGetsFourProjectiles) {
    ui->OpenHomeUI();
    Frames(84);  // 1.4 s
    CustomButton* start = Button("gameStartBtn");
    ASSERT_TRUE(Active(start));
    // The button has just been switched on and still has the first values of its pop-in: fully
    // transparent and three times its size. A few frames more and these exact comparisons would no
    // longer hold.
    EXPECT_FLOAT_EQ(start->image()->color().a, 0);
    EXPECT_EQ(start->transform().LocalScale(), (engine::Vector3{3, 3, 3}));
    // 84 + 12 = 96 frames, or 1.6 s after home opened.
    Frames(12);
    EXPECT_TRUE(Active(Button("challengeBtn")));
    Seconds(1);
    EXPECT_EQ(start->transform().LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_FLOAT_EQ(start->image()->color().a, 1);
    EXPECT_EQ(character->Projectiles().size(), 4u);
}

TEST_F(Screens, TheChallengeScreenOpensFromLevelTwoAndTheButtonKeepsItsGreyStyleThroughItsPopIn) {
    // A new offline profile is level 0: grey, and a notice, like level 1.
    struct Case {
        int level;
        bool opens;
    };
    for (const char* language : {"en", "ko"}) {
        // Load returns its problems, so an empty result means the table was read. The language is
        // chosen afterwards, and the expected texts below come from the same table through Term.
        ASSERT_TRUE(engine->localization().Load(engine->resources(), language).empty());
        engine->localization().SetLanguage(language);
        for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
            SCOPED_TRACE(std::string(language) + " level " + std::to_string(c.level));
            // The level is in place before home opens, so the whole pop-in runs with it.
            SetLevel(c.level);
            ui->OpenHomeUI();
            Seconds(2.5f);  // the button has popped in (its label was switched on again)
            CustomButton* challenge = ui->challengeBtn.Get();
            ASSERT_TRUE(Active(challenge));
            // An empty material name stands for the normal coloured look; below level 2 the button
            // and its icon both have to carry the greyscale one.
            const std::string material = c.opens ? "" : "SpriteGrayScale";
            EXPECT_EQ(challenge->image()->material(), material);
            EXPECT_EQ(ui->challengeBtnIcon->material(), material);
            // The style is part of the label's text, as a material tag around the translated word:
            // S8 when the screen can be opened, S2 when it is grey.
            EXPECT_EQ(challenge->label()->text(), std::string("<material=\"BMJUA_ttf Material - ") +
                                                      (c.opens ? "S8" : "S2") + "\">" +
                                                      engine::Localization::Term("UI/Challenge") + "</material>");
            // Calls the handler itself, without a tap passing through input. Either the screen or
            // the notice must open, and not both.
            ui->OnClickChallengeBtn();
            EXPECT_EQ(ui->ChallengeUI()->isOpened(), c.opens);
            EXPECT_EQ(Box()->isOpened(), !c.opens);
            if (Box()->isOpened()) {
                EXPECT_EQ(Box()->MessageTxt()->text(), engine::Localization::Term("Message/13"));
                // Confirming closes the notice. The next level's check relies on that, since at
                // level 2 the box is expected to be closed.
                Box()->YesBtn()->onClick.Invoke();
            }
            if (c.opens) ui->ChallengeUI()->Close();
        }
    }
}

TEST_F(Screens, PlayHidesHomeAndShowsTheStageLineScoreAndGold) {
    ui->OpenHomeUI();
    // Lets home finish its pop-ins first, so that the buttons checked below were really showing
    // before play hides them.
    Seconds(2.5f);
    ui->OpenIngameUI();
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Ingame);
    EXPECT_TRUE(Active(ui->IngameStageDirectorUI()));
    EXPECT_TRUE(Active(ui->IngameCurScoreTxt()));
    EXPECT_TRUE(Active(ui->UserGoldUI()));
    EXPECT_FALSE(Active(ui->gameTitleRtf.Get()));
    EXPECT_FALSE(Active(ui->bottomBtnGroupRtf.Get()));
    EXPECT_FALSE(Active(ui->SettingBtn()));
    EXPECT_FALSE(Active(Button("gameStartBtn")));
}

// ---- result ------------------------------------------------------------------------------

TEST_F(Screens, ItemsUnlockedInAGameAreRevealedLastFirstBeforeTheResultLayout) {
    // The order matters: items are revealed from the back of this list, so PROJ_9 comes first and
    // PROJ_2 last.
    UserInfo::Instance()->NewItems = {"PROJ_2", "PROJ_5", "PROJ_9"};
    gm->StageLevel = 6;
    gm->CurScore = 42;
    ui->OpenIngameUI();
    ui->OpenResultUI();
    EXPECT_EQ(ui->GameUIMode, EGameUIMode::Result);
    NewItemUI* reveal = ui->NewItemUI();
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        // One frame is enough for the next item to appear, both after the mode change and after
        // the previous item was closed.
        Frames(1);
        ASSERT_TRUE(reveal->isOpened()) << i;
        shown.push_back(reveal->ItemId);
        EXPECT_EQ(reveal->itemImg->sprite(), reveal->ItemId);
        EXPECT_FALSE(Active(ui->SettingBtn()));  // no layout while an item is shown
        // A second passes with the item still open, and the result has to wait for Close however
        // long that takes.
        Seconds(1);
        reveal->Close();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"PROJ_9", "PROJ_5", "PROJ_2"}));
    // The frame after the last item closes brings the layout. By then the list has been used up,
    // so the same items are not revealed again.
    Frames(1);
    EXPECT_TRUE(Active(ui->SettingBtn()));
    EXPECT_TRUE(UserInfo::Instance()->NewItems.empty());
    EXPECT_EQ(ui->IngameResultUI()->CurStageName, "STAGE 6");
    // The result panel opens later than the layout around it, and 1.4 s is long enough for it to
    // be open.
    Seconds(1.4f);
    EXPECT_TRUE(ui->IngameResultUI()->isOpened());
}

TEST_F(Screens, WithoutNewItemsTheResultLayoutComesOneFrameAfterTheModeChange) {
    UserInfo::Instance()->NewItems.clear();
    ui->OpenIngameUI();
    ui->OpenResultUI();
    // Nothing has changed yet right after the call: even with no items to reveal, the layout waits
    // for the next frame.
    EXPECT_FALSE(Active(ui->SettingBtn()));
    Frames(1);
    EXPECT_TRUE(Active(ui->SettingBtn()));
    EXPECT_FALSE(ui->NewItemUI()->isOpened());
}

// ---- back key ----------------------------------------------------------------------------

TEST_F(Screens, TheBackKeyAsksToQuitWithNoDialogAndOtherwiseClosesOnlyTheOldestDialog) {
    for (EGameUIMode mode : {EGameUIMode::Home, EGameUIMode::Ingame, EGameUIMode::Result}) {
        // Sets the mode directly, without opening the screen, because the answer to the back key
        // is to be the same in all three modes.
        ui->GameUIMode = mode;
        Back();
        ASSERT_TRUE(Box()->isOpened());
        EXPECT_EQ(Box()->MessageTxt()->text(), engine::Localization::Term("Message/8"));
        // Closed again so that the next round's check proves a new box was opened by its own key
        // press.
        Box()->Close();
    }
    ui->GameUIMode = EGameUIMode::Home;
    LevelInfoUI* info = ui->LevelInfoUI();
    info->Open();
    // Opening the dialog has entered it in the list of open ones, which is where the back key
    // finds what to close.
    EXPECT_EQ(ui->OpenedUIs().size(), 1u);
    Back();
    EXPECT_FALSE(info->isOpened());
    // One key press does one thing: having closed the dialog, it must not also ask to quit.
    EXPECT_FALSE(Box()->isOpened());
    EXPECT_TRUE(ui->OpenedUIs().empty());
    // Taking from an empty list gives null, and the back key falls through to the quit question in
    // that case.
    EXPECT_EQ(UIManager_Game::DequeueOpenedUI(), nullptr);
}

// ---- background and reward countdown ------------------------------------------------------

TEST_F(Screens, TheBackgroundScrollStartsAgainAtExactlyZero) {
    ui->ChangeBGMaterialMaskAmount(0, true, 0.5f, EStageType::Normal, 0.15f);  // 2 s a turn
    ui->BackgroundMaterialOffset = 0.995f;
    Frames(1);  // 0.995 + 1/120 passes 1
    // A frame adds 0.5 / 60 = 0.00833, which makes 1.00333. The offset is set to zero and the
    // excess of 0.00333 is dropped, hence the exact comparison here and on the material.
    EXPECT_EQ(ui->BackgroundMaterialOffset, 0.f);
    EXPECT_EQ(ui->BackgroundMaterial().GetFloat("_SubTexScrollOffset", -1), 0.f);
    Frames(1);
    // From zero the scroll goes on at its normal step, without skipping a frame.
    EXPECT_NEAR(ui->BackgroundMaterialOffset, 0.5f / 60, 1e-6);
}

TEST_F(Screens, ChangingTheBackgroundTweensTowardsItsValuesOrSetsThemAtOnce) {
    // With true the new values apply within the call, so they can be read with no frame in
    // between. The fourth and fifth arguments are the stage type and the mask amount; the third is
    // the scroll speed.
    ui->ChangeBGMaterialMaskAmount(0, true, 0.08f, EStageType::Boss, 0.5f);
    EXPECT_FLOAT_EQ(ui->BackgroundMaterial().GetFloat("_SubTexMaskAmount"), 0.5f);
    EXPECT_FLOAT_EQ(ui->BackgroundMaterial().GetFloat("_SubTexScrollSpeed"), 0.08f);
    // With false the values are tweened. The mask amount takes the 0.4 s given first, while the
    // scroll speed has its own longer time.
    ui->ChangeBGMaterialMaskAmount(0.4f, false, 0.01f, EStageType::Normal, 0.15f);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(ui->BackgroundMaterial().GetFloat("_SubTexMaskAmount"), 0.15f);
    EXPECT_GT(ui->BackgroundMaterial().GetFloat("_SubTexScrollSpeed"), 0.01f);  // slows down over 2 s
    // 0.4 + 1.7 = 2.1 s, just past the two seconds the speed needs.
    Seconds(1.7f);
    EXPECT_FLOAT_EQ(ui->BackgroundMaterial().GetFloat("_SubTexScrollSpeed"), 0.01f);
    EXPECT_EQ(ui->BackgroundMaterial().GetColor("_MainTexColor").ToHtml(), "#5F3E75FF");
}

TEST_F(Screens, TheRewardCountdownStandsStillInPlayAndRefreshesAtOnceOnHome) {
    UserInfo* user = UserInfo::Instance();
    const auto now = std::chrono::system_clock::now();
    // Moves the last claim into the past. For 400 minutes the five extra seconds leave 79 min 55 s
    // of the 480, which shows as 01:20, so a started minute counts in full. They also keep the
    // text from changing while the test runs.
    auto claimedMinutesAgo = [&](int minutes) {
        user->SetLastRewardedTime(
            DateTimeText::Format(now - std::chrono::minutes(minutes) - std::chrono::seconds(5), "MM/dd/yyyy HH:mm:ss"));
    };
    RewardBtn* reward = ui->RewardBtn();
    ASSERT_TRUE(reward);
    ui->OpenIngameUI();
    claimedMinutesAgo(400);  // 480 - 400 = 80 minutes left
    Seconds(2);
    // Two seconds of play leave the label empty although a countdown is due.
    EXPECT_EQ(reward->label()->text(), "");
    ui->OpenHomeUI();
    // A single frame after home opens is enough, whereas a claim time changed while home is open
    // is picked up within about a second, as the wait below allows for.
    Frames(1);
    EXPECT_EQ(reward->label()->text(), "01:20");
    EXPECT_TRUE(reward->isCooltiming);
    // The full 480 minutes have passed, so the countdown text goes and the button starts to draw
    // attention to itself.
    claimedMinutesAgo(480);
    Seconds(1.05f);
    EXPECT_EQ(reward->label()->text(), "");
    EXPECT_TRUE(reward->isTouchEffecting);
    EXPECT_EQ(reward->image()->material(), "SpriteOverlay");
}

// ---- tutorial overlay ----------------------------------------------------------------------

TEST_F(Screens, AnOpenScreenLockTakesTheTapThatWouldCloseTheTutorial) {
    TutorialUI* tutorial = ui->TutorialUI();
    int closed = 0;
    engine::Time::SetTimeScale(0);
    // The action counts its calls, which shows both that a blocked tap does not run it and that
    // closing runs it exactly once.
    tutorial->SetData(2, {0, 0, 0}, {0, 0}, {0, 0, 0}, "text", [&] { ++closed; });
    tutorial->Open();
    // The tutorial ignores taps for about its first two seconds. Waiting that out makes the screen
    // lock the one thing left that can stop the tap.
    Seconds(2.1f);
    ASSERT_FALSE(tutorial->IsLocked());
    UIManager_Overlay::ShowScreenLockUI(0, 0.3f);
    Tap();
    EXPECT_TRUE(tutorial->IsOpen());
    EXPECT_EQ(closed, 0);
    UIManager_Overlay::HideScreenLockUI();
    // The same tap as before, now with the screen lock gone, reaches the tutorial.
    Tap();
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(closed, 1);
}

TEST_F(Screens, TheTutorialEntranceRunsOnRealTime) {
    TutorialUI* tutorial = ui->TutorialUI();
    // With the game's time stopped, anything driven by scaled time would stay at its starting
    // values, and the checks after the waits would fail.
    engine::Time::SetTimeScale(0);
    tutorial->SetData(2, {0, 0, 0}, {0, 0}, {0, -3, 0}, "text");
    // Read before Open, because the entrance animates the message and its position would then be
    // one on the way.
    const engine::Vector3 rest = tutorial->MessageAnchoredPos();
    tutorial->Open();
    EXPECT_EQ(tutorial->MaskImgRtf()->transform().LocalScale(), (engine::Vector3{0, 0, 0}));
    EXPECT_FLOAT_EQ(tutorial->messageTxt->color().a, 0);
    Seconds(0.7f);
    EXPECT_NEAR(tutorial->messageTxt->rectTransform()->anchoredPosition.y, rest.y, 0.5f);
    EXPECT_FLOAT_EQ(tutorial->messageTxt->color().a, 1);
    EXPECT_FALSE(tutorial->skipTxt->gameObject()->activeSelf());
    // 0.7 + 1.4 = 2.1 s after opening. The skip text shows by the time a tap is accepted.
    Seconds(1.4f);
    EXPECT_TRUE(tutorial->skipTxt->gameObject()->activeSelf());
    tutorial->Close();  // no action set: just hidden
    EXPECT_FALSE(tutorial->IsOpen());
}

// ---- new-level effect, level info, booster -------------------------------------------------

TEST_F(Screens, TheNewLevelPanelShowsTheEffectsIdAndCannotBeClosedForTwoSeconds) {
    NewLevelEffectUI* panel = ui->NewLevelEffectUI();
    struct Case {
        EEffectType effect;
        const char* id;
    };
    for (const Case& c : {Case{EEffectType::ComboTimeInc, "LV_EF_7"}, Case{EEffectType::BonusExp, "LV_EF_6"},
                          Case{EEffectType::SecondAttack, "LV_EF_1"}}) {
        // SetData stores the effect and UpdateUI puts it on the panel, so the picture and name can
        // be checked without opening it.
        panel->SetData(c.effect);
        panel->UpdateUI();
        EXPECT_EQ(panel->EffectImg()->sprite(), c.id);
        EXPECT_EQ(panel->EffectName()->text(), engine::Localization::Term(std::string("Skill/") + c.id + "_Name"));
    }
    // The panel has to count its two seconds with the game's time stopped. The checks at 1.95 s
    // and 2.05 s close in on that limit from both sides.
    engine::Time::SetTimeScale(0);
    panel->Open();
    Seconds(1.95f);
    EXPECT_FALSE(panel->ConfirmBtn()->gameObject()->activeSelf());
    Seconds(0.1f);
    ASSERT_TRUE(panel->ConfirmBtn()->gameObject()->activeSelf());
    // Goes through the UI system to the button's object, so the button's own wiring to Close is
    // tested too.
    engine::UISystem::Click(panel->ConfirmBtn()->gameObject());
    EXPECT_FALSE(panel->isOpened());
}

TEST_F(Screens, LevelInfoShowsLockedRowsAtLevelOneAndValuesFromLevelEight) {
    LevelInfoUI* info = ui->LevelInfoUI();
    // The six effects of kDesignedEffects and BonusExp, one row apiece.
    ASSERT_EQ(info->items().size(), 7u);
    SetLevel(1);
    info->Open();
    EXPECT_EQ(info->titleTxt->text(), "<color=white>LEVEL</color> 1");
    for (const auto& row : info->items()) {
        EXPECT_EQ(row->effectName->text(),
                  "<material=\"BMJUA_ttf Material - S2\">" + engine::Localization::Term("Message/6"));
        EXPECT_FALSE(row->effectIcon->gameObject()->activeSelf());
        EXPECT_EQ(row->effectValue->text(), "");
    }
    // Closed and opened again so that the rows are filled for the new level.
    info->Close();
    SetLevel(8);  // every effect on: SecondAttack 0.27, BonusExp 20
    info->Open();
    LevelInfoItem* second = info->GetItem(EEffectType::SecondAttack);
    EXPECT_EQ(second->effectValue->text(), "27%");
    // The description takes the bare number, as its text supplies the wording around it; the
    // percent sign belongs to the value column.
    EXPECT_EQ(second->effectName->text(),
              engine::Localization::Format(engine::Localization::Term("Skill/LV_EF_1_Des"), {"27"}));
    LevelInfoItem* bonus = info->GetItem(EEffectType::BonusExp);
    EXPECT_EQ(bonus->effectValue->text(), "20");
    EXPECT_EQ(bonus->effectIcon->sprite(), "LV_EF_6");
    EXPECT_EQ(info->GetItem(EEffectType::ComboTimeInc)->effectIcon->sprite(), "LV_EF_7");
    EXPECT_EQ(info->GetItem(EEffectType::ComboTimeInc)->effectValue->text(), "0.1/s");
    info->Close();
}

// The designed value of each effect at each level, worked out in whole hundredths:
// (level - 8) x step + base from the first level on, at most the maximum.
struct DesignedEffect {
    EEffectType type;
    // SecondAttack, for example, starts at level 2 with (2 - 8) x 2 + 27 = 15 and stops at 60 from
    // level 25, where the sum would be 61.
    int firstLevel, step, base, maximum;  // hundredths
};
// BonusExp is left out because it follows a rule of its own in the test below. Each effect here is
// above zero at its first level (the lowest is 4), so a result of 0 can stand for a locked row.
constexpr DesignedEffect kDesignedEffects[] = {
    {EEffectType::SecondAttack, 2, 2, 27, 60},
    {EEffectType::BonusAttack, 3, 2, 16, 50},
    {EEffectType::LastLife, 4, 1, 9, 30},
    {EEffectType::ProjectileSpeedUp, 5, 2, 10, 40},
    {EEffectType::GoldArmyTransformation, 6, 1, 6, 20},
    {EEffectType::ComboTimeInc, 7, 2, 10, 50},
};

// Hundredths written with the fewest decimals: 20 -> "0.2", 8 -> "0.08", 100 -> "1".
std::string Hundredths(int v) {
    // Works on whole numbers, so no binary rounding gets into the expected text. The value must
    // not be negative, or the remainders would bring a minus sign in among the decimals.
    std::string text = std::to_string(v / 100);
    if (v % 100 == 0) return text;
    // The tenths are written even when they are 0: 8 gives "0.0" here and the 8 follows. The
    // second decimal is left off when it is 0, so 20 ends as "0.2".
    text += "." + std::to_string(v % 100 / 10);
    if (v % 10 != 0) text += std::to_string(v % 10);
    return text;
}

TEST_F(Screens, LevelInfoAndTheBoosterShowTheDesignedNumbersAtEveryLevelInBothLanguages) {
    LevelInfoUI* info = ui->LevelInfoUI();
    UserInfo* user = UserInfo::Instance();
    ExpBoosterInfoUI* booster = ui->ExpBoosterInfoUI();
    for (const char* language : {"en", "ko"}) {
        ASSERT_TRUE(engine->localization().Load(engine->resources(), language).empty());
        engine->localization().SetLanguage(language);
        // Starts at the level of a new profile, where all rows are locked, and goes far enough for
        // every effect to reach its maximum; the last, LastLife, gets to 30 at level 29.
        for (int level = 0; level <= 32; ++level) {
            SCOPED_TRACE(std::string(language) + " level " + std::to_string(level));
            SetLevel(level);
            info->Open();
            std::vector<std::pair<EEffectType, std::string>> values;  // the value shown, "" when locked
            for (const DesignedEffect& e : kDesignedEffects) {
                const int v = level < e.firstLevel ? 0 : std::clamp((level - 8) * e.step + e.base, 0, e.maximum);
                // A hundredth is one percent, so most values are printed as they are. ComboTimeInc
                // is shown per second and needs the decimal form: 10 becomes "0.1".
                values.emplace_back(e.type, v == 0                                ? ""
                                            : e.type == EEffectType::ComboTimeInc ? Hundredths(v)
                                                                                  : std::to_string(v));
            }
            // Starts at level 8 with 20, gains one a level and stays at 40 from level 28.
            values.emplace_back(EEffectType::BonusExp, level < 8 ? "" : std::to_string(std::min(level + 12, 40)));
            for (const auto& [type, value] : values) {
                LevelInfoItem* row = info->GetItem(type);
                ASSERT_TRUE(row);
                const std::string unit = type == EEffectType::ComboTimeInc ? "/s"
                                         : type == EEffectType::BonusExp   ? ""
                                                                           : "%";
                // The effect's number is added to a failure message, since the trace names just
                // the language and the level.
                EXPECT_EQ(row->effectValue->text(), value.empty() ? "" : value + unit) << static_cast<int>(type);
                if (!value.empty()) {
                    EXPECT_EQ(
                        row->effectName->text(),
                        engine::Localization::Format(
                            engine::Localization::Term("Skill/" + GLOBAL::GetLevelEffectID(type) + "_Des"), {value}));
                }
            }
            info->Close();
        }
        // The booster's bonus as a percentage of its ratio, at most 100.
        struct Ratio {
            float ratio;
            const char* shown;
        };
        // 0.7f lies slightly below 0.7 in binary and still has to read 70, so cutting off the
        // decimals would not do. 0.125 and 0.333 keep one decimal, and 1.5 is held at 100.
        for (const Ratio& r :
             {Ratio{0.05f, "5"}, Ratio{0.1f, "10"}, Ratio{0.15f, "15"}, Ratio{0.2f, "20"}, Ratio{0.25f, "25"},
              Ratio{0.3f, "30"}, Ratio{0.35f, "35"}, Ratio{0.5f, "50"}, Ratio{0.7f, "70"}, Ratio{1.f, "100"},
              Ratio{1.5f, "100"}, Ratio{0.125f, "12.5"}, Ratio{0.333f, "33.3"}}) {
            SCOPED_TRACE(r.shown);
            // Leaves exactly one booster in the list, so the message can come from no other.
            user->expBoosterInfos().clear();
            // 90 minutes are 1 hour and 30 minutes. The spare 30 seconds keep the text from
            // falling to 29 minutes while the test runs.
            const auto end = std::chrono::system_clock::now() + std::chrono::minutes(90) + std::chrono::seconds(30);
            user->expBoosterInfos().push_back({"", DateTimeText::Format(end, "MM/dd/yyyy HH:mm:ss"), r.ratio});
            booster->Open();
            booster->OnClickBtn();
            EXPECT_EQ(Box()->MessageTxt()->text(),
                      engine::Localization::Format(engine::Localization::Term("Message/16"), {r.shown, "1", "30"}));
            Box()->Close();
        }
        user->expBoosterInfos().clear();
    }
}

TEST_F(Screens, TheBoosterButtonShowsOnlyWithARunningBoosterAndTellsItsBonusAndTime) {
    UserInfo* user = UserInfo::Instance();
    ExpBoosterInfoUI* booster = ui->ExpBoosterInfoUI();
    user->expBoosterInfos().clear();
    booster->Open();
    // With no booster running, Open itself declines to show the button.
    EXPECT_FALSE(booster->isOpened());
    // About 2 hours, 5 minutes and 42 seconds; the message gives hours and whole minutes, so it
    // reads 2 and 5.
    const auto end = std::chrono::system_clock::now() + std::chrono::seconds(static_cast<int>(125.7 * 60));
    user->expBoosterInfos().push_back({"", DateTimeText::Format(end, "MM/dd/yyyy HH:mm:ss"), 1.5f});
    booster->Open();
    ASSERT_TRUE(booster->isOpened());
    booster->OnClickBtn();
    EXPECT_EQ(Box()->MessageTxt()->text(),
              engine::Localization::Format(engine::Localization::Term("Message/16"), {"100", "2", "5"}));
    Box()->Close();
    user->expBoosterInfos().clear();
    // Once the booster has gone, a refresh is enough to hide the button; nobody has to close it.
    booster->UpdateUI();
    EXPECT_FALSE(booster->isOpened());
}

// ---- texts ----------------------------------------------------------------------------------

TEST(Language, ComesFromTheRequestThenTheLocaleThenEnglish) {
    struct Case {
        const char* requested;
        const char* locale;
        const char* language;
    };
    // A request wins over the locale. Otherwise the locale's language part decides, and a null,
    // empty, "C" or "POSIX" locale leads to English.
    for (const Case& c :
         {Case{"ko", "en_US.UTF-8", "ko"}, Case{"", "ko_KR.UTF-8", "ko"}, Case{"", "en_GB", "en"}, Case{"", "C", "en"},
          Case{"", "POSIX", "en"}, Case{"", nullptr, "en"}, Case{"", "", "en"}, Case{"", "C.UTF-8", "en"}})
        EXPECT_EQ(engine::Localization::ChooseLanguage(c.requested, c.locale), c.language)
            << (c.locale ? c.locale : "(no LANG)");
}

TEST(Language, TheSystemsLocaleIsLcAllThenLcMessagesThenLang) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;  // null: not set
        const char* language;
    };
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An optional keeps "not set" apart from "set to empty", so both can be put back. The text is
    // copied because a pointer from getenv may not survive the setenv calls below.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    // The third case shows that an empty variable counts as not set and the next one is asked; the
    // fourth, that LC_ALL wins even when both others disagree.
    for (const Case& c :
         {Case{"ko_KR.UTF-8", nullptr, "en_US.UTF-8", "ko"}, Case{nullptr, "ko_KR.UTF-8", "en_US.UTF-8", "ko"},
          Case{"", "", "ko_KR.UTF-8", "ko"}, Case{"en_GB.UTF-8", "ko_KR.UTF-8", "ko_KR.UTF-8", "en"},
          Case{nullptr, nullptr, nullptr, "en"}}) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        // An empty request leaves the decision to the environment just set. EXPECT is used so that
        // a failed case still goes on to the restoring loop.
        EXPECT_EQ(engine::Localization::ChooseLanguage("", engine::Localization::SystemLocaleName()), c.language)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
    // The environment belongs to the whole process, so tests run later in it would otherwise see
    // the last case's values.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

// Needs the engine and its text resources but no game scene, so it skips the gameplay set-up.
class Texts : public testing_support::EngineFixture {};

TEST_F(Texts, EveryKeyTheScreensShowHasAKoreanAndAnEnglishText) {
    engine::Localization& loc = engine->localization();
    ASSERT_TRUE(loc.Load(engine->resources(), "ko").empty());
    std::vector<std::string> keys = {"Common/알림",     "Common/확인", "Common/네",  "Common/아니오",
                                     "Common/업데이트", "Message/0",   "Message/2",  "Message/6",
                                     "Message/8",       "Message/9",   "Message/13", "Message/16",
                                     "Tutorial/1",      "Tutorial/2",  "Tutorial/3", "Tutorial/4"};
    for (int i = 1; i <= 7; ++i) {
        keys.push_back("Skill/LV_EF_" + std::to_string(i) + "_Name");
        keys.push_back("Skill/LV_EF_" + std::to_string(i) + "_Des");
    }
    for (const std::string& key : keys) {
        loc.SetLanguage("ko");
        const std::string ko = loc.Get(key);
        loc.SetLanguage("en");
        const std::string en = loc.Get(key);
        // A lookup that finds nothing gives the key back, so a result equal to the key means there
        // is no text.
        EXPECT_NE(en, key) << "no English text for " << key;
        EXPECT_NE(ko, key) << "no Korean text for " << key;
        // Skill descriptions are filled in with the effect's value, and without the {0}
        // placeholder that number would silently not appear. Names take no value.
        if (key.rfind("Skill/", 0) == 0 && key.find("_Des") != std::string::npos) {
            EXPECT_NE(en.find("{0}"), std::string::npos) << key;
            EXPECT_NE(ko.find("{0}"), std::string::npos) << key;
        }
    }
    // A key the Korean table lacks shows the English text.
    loc.SetTerm("en", "Only/English", "English only");
    loc.SetLanguage("ko");
    EXPECT_EQ(loc.Get("Only/English"), "English only");
}

}  // namespace

namespace {

TEST(StartUp, OnlyPlainDecimalVersionsAreCompared) {
    struct Case {
        const char* text;
        bool parses;
        double value;
    };
    // Accepted are digits with at most one decimal point; a second point, a comma, a sign, a
    // letter or an empty text is refused.
    for (const Case& c : {Case{"1.2", true, 1.2}, Case{"1.3", true, 1.3}, Case{"2", true, 2}, Case{"1.2.3", false, 0},
                          Case{"", false, 0}, Case{"v1.2", false, 0}, Case{"1,2", false, 0}, Case{"-1", false, 0}}) {
        double value = 0;
        EXPECT_EQ(quorvane::AppManager::TryParseVersion(c.text, value), c.parses) << c.text;
        // The value is compared only after a successful parse. The zeros in the refused rows are
        // fillers and promise nothing about the output.
        if (c.parses) { EXPECT_DOUBLE_EQ(value, c.value); }
    }
}

}  // namespace
