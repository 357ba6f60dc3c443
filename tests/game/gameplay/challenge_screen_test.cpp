// The challenge screen over the packaged challenges: the first card by the
// player's progress (set number, boss, milestone reward, completion mark), its
// start button, the notices of the other cards, the home button's level gate
// and the screen's place in the queue of open dialogs.
#include <gtest/gtest.h>

#include <string>

#include "engine/localization/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/screens/ChallengeUI.h"
#include "game/screens/LevelInfoUI.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MessageBoxUI.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;

namespace {

// Drives the real challenge screen through the fixture's UI and compares it with the challenge_1
// data held by DataManager. SetUp creates the settings and then the tables, and takes the screen
// and the definition the tests compare against. A test writes a cleared level, opens the screen so
// that the first card fills itself, then reads labels and sprites or invokes a button's onClick in
// place of a tap. Game state and the queue of open dialogs are shared by the cases of a loop, so a
// case has to close what it opened before the next one starts.
class ChallengeScreen : public gameplay_test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        GameSettingManager::CreateInstance();
        DataManager::CreateInstance();
        ASSERT_TRUE(DataManager::Instance()->IsReady());
        user = UserInfo::Instance();
        user->SetTutorialFlag(static_cast<ETutorialFlag>(15));
        screen = ui->ChallengeUI();
        ASSERT_TRUE(screen);
        challenge = DataManager::Instance()->challengeDatas().Find("challenge_1");
        // A fatal failure in SetUp skips the test body, so the tests use these pointers unchecked.
        // The definition belongs to DataManager and must not be read after TearDown destroys it.
        ASSERT_TRUE(challenge);
    }
    void TearDown() override {
        DataManager::DestroyInstance();
        GameSettingManager::DestroyInstance();
        GameplayFixture::TearDown();
    }
    // The look of the boss stage of set `s` (its picture is named after it).
    std::string BossOfSet(int s) const { return challenge->StageSetDatas()[s].StageDatas()[4].bossTemplateKey; }
    // A null reference counts as hidden.
    static bool Shown(const engine::Ref<engine::RectTransform>& r) { return r && r->gameObject()->activeSelf(); }
    MessageBoxUI* Box() const { return UIManager_Overlay::GetMessageBoxUI(); }

    UserInfo* user = nullptr;
    ChallengeUI* screen = nullptr;
    const ChallengeDefinition* challenge = nullptr;
};

TEST_F(ChallengeScreen, TheFirstCardFollowsTheProgressOfTheFirstChallenge) {
    // The cases below count on 30 sets of five stages, which makes 150 the fully cleared
    // challenge.
    ASSERT_EQ(challenge->StageSetDatas().size(), 30u);
    struct Case {
        // Stages cleared over the whole challenge, not within a set.
        int clearedLevel;
        const char* text;
        int bossSet;  // -1: the picture stays as it was
        const char* reward;
        bool completed;
    };
    // The set index is clearedLevel / 5: 74 gives 14, shown as "Challenge 15", and 75 gives 15. At
    // 150 the division gives 30, one past the last index, so the text stays at "Challenge 30".
    const Case cases[] = {
        {0, "Challenge 1", 0, "PROJ_CH_1", false},  // a new player
        {4, "Challenge 1", 0, "PROJ_CH_1", false},  // inside the first set
        {5, "Challenge 2", 1, "PROJ_CH_1", false},
        {74, "Challenge 15", 14, "PROJ_CH_1", false},    // four stages into set 15
        {75, "Challenge 16", 15, "PROJ_CH_1_2", false},  // past the first milestone
        {149, "Challenge 30", 29, "PROJ_CH_1_2", false},
        {150, "Challenge 30", -1, "PROJ_CH_1_2", true},  // every set cleared
    };
    const ChallengeInfoItem& card = screen->Challenge1InfoItem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clearedLevel);
        // Zero is not written, so the first case reads the profile as SetUp left it. That case has
        // to stay first, as the later ones overwrite the progress.
        if (c.clearedLevel > 0) user->SetChallengeInfo("challenge_1", c.clearedLevel);
        // The marker proves that Open writes the pictures. Without it a sprite left by the
        // previous case could pass, and the untouched boss picture at 150 could not be told apart.
        card.bossImg->SetSprite("before");
        card.projectileImg->SetSprite("before");
        screen->Open();
        EXPECT_TRUE(screen->isOpened());
        EXPECT_EQ(card.challengeTxt->text(), c.text);
        EXPECT_EQ(card.bossImg->sprite(), c.bossSet >= 0 ? BossOfSet(c.bossSet) : "before");
        EXPECT_EQ(card.projectileImg->sprite(), c.reward);
        EXPECT_EQ(Shown(card.challengeBtnRtf), !c.completed);
        EXPECT_EQ(Shown(card.completionBtnRtf), c.completed);
        screen->Close();
        EXPECT_FALSE(screen->isOpened());
    }
    EXPECT_TRUE(ui->OpenedUIs().empty());
}

TEST_F(ChallengeScreen, TheStartButtonStartsTheNextSetAndTheLastOneAgainOnceAllAreCleared) {
    // Cleared stages and the zero-based set expected to start. Both 10 and 12 give set 2, so a
    // half-finished set starts again from its first stage.
    const std::pair<int, int> cases[] = {{0, 0}, {10, 2}, {12, 2}, {150, 29}};
    for (auto [cleared, set] : cases) {
        SCOPED_TRACE(cleared);
        user->SetChallengeInfo("challenge_1", cleared);
        screen->Open();
        screen->Challenge1InfoItem().btn->onClick.Invoke();
        EXPECT_TRUE(gm->IsPlaying);
        EXPECT_EQ(gm->CurGameMode, EGameMode::Challenge);
        EXPECT_EQ(gm->CurChallengeSetIdx, set);
        // Stage levels start at 1 and run on across the sets: set 2 starts at 11, set 29 at 146.
        EXPECT_EQ(gm->StageLevel, set * 5 + 1);
        Frames(2);
        EXPECT_FALSE(screen->isOpened()) << "the game closes the screen";
        EXPECT_TRUE(ui->OpenedUIs().empty());
        // Ends the game so that the next case starts from the home screen.
        gm->FinishGame();
        Frames(2);
    }
}

TEST_F(ChallengeScreen, TheOtherCardsAnswerComingSoonAndStartNothing) {
    screen->Open();
    for (const ChallengeInfoItem* card :
         {&screen->Challenge2InfoItem(), &screen->Challenge3InfoItem(), &screen->Challenge4InfoItem()}) {
        SCOPED_TRACE(card->challengeId);
        const std::string text = card->challengeTxt->text();
        card->btn->onClick.Invoke();
        EXPECT_TRUE(Box()->isOpened());
        EXPECT_EQ(Box()->MessageTxt()->text(), engine::Localization::Term("Message/12"));
        EXPECT_FALSE(gm->IsPlaying);
        EXPECT_EQ(card->challengeTxt->text(), text) << "the card keeps its designed look";
        // The box has to be closed before the next card, or its opened check would pass on the old
        // notice.
        Box()->YesBtn()->onClick.Invoke();
        EXPECT_FALSE(Box()->isOpened());
    }
    EXPECT_EQ(screen->Challenge2InfoItem().challengeId, "challenge_2");
    EXPECT_EQ(screen->Challenge4InfoItem().challengeId, "challenge_4");
}

TEST_F(ChallengeScreen, TheHomeButtonOpensTheScreenFromLevelTwoAndTheBackKeyClosesIt) {
    SetLevel(1);
    ui->OnClickChallengeBtn();
    EXPECT_FALSE(screen->isOpened());
    ASSERT_TRUE(Box()->isOpened());
    EXPECT_EQ(Box()->MessageTxt()->text(), engine::Localization::Term("Message/13"));
    // Clears the level 1 notice, so a box seen after the level 2 clicks could come from them
    // alone.
    Box()->YesBtn()->onClick.Invoke();

    SetLevel(2);
    ui->OnClickChallengeBtn();
    ui->OnClickChallengeBtn();  // a second opening refreshes, it queues nothing more
    EXPECT_TRUE(screen->isOpened());
    EXPECT_FALSE(Box()->isOpened());
    ASSERT_EQ(ui->OpenedUIs().size(), 1u);
    platform.QueueBackKey();
    // The queued key is handled when a frame runs.
    Frames(1);
    EXPECT_FALSE(screen->isOpened());
    EXPECT_TRUE(ui->OpenedUIs().empty());
    // with no dialog left the back key asks whether to quit
    platform.QueueBackKey();
    Frames(1);
    EXPECT_TRUE(Box()->isOpened());
}

TEST_F(ChallengeScreen, ClosingTheScreenWhenItIsNotOpenLeavesTheOtherDialogsQueued) {
    ui->LevelInfoUI()->Open();
    ASSERT_EQ(ui->OpenedUIs().size(), 1u);
    // every change of mode closes the challenge screen, open or not
    screen->Close();
    ui->OpenHomeUI();
    Frames(1);
    ASSERT_EQ(ui->OpenedUIs().size(), 1u);
    // Compares the dialog itself, since a queue of size one could also hold the wrong one.
    EXPECT_EQ(ui->OpenedUIs().front().Get(), ui->LevelInfoUI());
}

}  // namespace
