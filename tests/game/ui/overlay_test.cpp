#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/PlayerSettings.h"
#include "game/ui/UIManager_Overlay.h"
#include "tests/game/ui/UiGameScene.h"

using namespace engine;
using namespace quorvane;

namespace {

// The game's UI canvas, with a button of the game's own underneath the overlay.
class OverlayTest : public ui_game_test::UiGameScene {
protected:
    void SetUp() override {
        UiGameScene::SetUp();
        canvas = LoadCanvas();
        ASSERT_NE(canvas, nullptr);
        overlay = canvas->GetComponentInChildren<UIManager_Overlay>();
        ASSERT_NE(overlay, nullptr);
        box = overlay->MsgBoxUI();
        lock = overlay->ScreenLockUI();
        flash = overlay->FlashUI();
        ASSERT_TRUE(box && lock && flash);

        GameObject* game = scene().CreateObject("gameBtn", canvas);
        game->SetAsFirstSibling();
        auto* rt = game->AddComponent<RectTransform>();
        rt->sizeDelta = {300, 300};
        game->AddComponent<Image>();
        gameButton = game->AddComponent<CustomButton>();
        gameButton->onClick.AddListener([this] { ++gameClicks; });
    }
    void ClickOn(CustomButton* b) { ASSERT_TRUE(UISystem::Click(b->gameObject())); }
    float Alpha(Image* image) const { return image->color().a; }

    GameObject* canvas = nullptr;
    UIManager_Overlay* overlay = nullptr;
    MessageBoxUI* box = nullptr;
    ScreenLockUI* lock = nullptr;
    FlashUI* flash = nullptr;
    CustomButton* gameButton = nullptr;
    int gameClicks = 0;
};

TEST_F(OverlayTest, CanvasHoldsTheOverlayAndItsPanelsClosed) {
    for (const char* name :
         {"UIManager_Overlay", "MessageBoxUI", "ScreenLockUI", "FlashUI", "titleTxt", "messageTxt", "closeBtn",
          "yesBtn", "yesBtnLabel", "noBtn", "noBtnLabel", "BackgroundImg", "loadingImg2", "flashImage"})
        EXPECT_NE(scene().FindByName(name), nullptr) << name;
    EXPECT_FALSE(box->isOpened());
    EXPECT_FALSE(lock->isOpened());
    EXPECT_FALSE(flash->isOpened());
    EXPECT_EQ(UIManager_Overlay::GetMessageBoxUI(), box);
    Tap({540, 960});
    EXPECT_EQ(gameClicks, 1);  // nothing of the overlay is in the way while closed
}

TEST_F(OverlayTest, MessageBoxShowsButtonsByLabelOrAction) {
    UIManager_Overlay::ShowMessageBoxUI("Notice", "<b>Hi</b>", "OK", {});
    EXPECT_TRUE(box->isOpened());
    EXPECT_EQ(box->TitleTxt()->text(), "Notice");
    EXPECT_EQ(box->MessageTxt()->text(), "<b>Hi</b>");
    EXPECT_TRUE(box->YesBtn()->gameObject()->activeSelf());
    EXPECT_EQ(box->YesBtnLabel()->text(), "OK");
    EXPECT_FALSE(box->NoBtn()->gameObject()->activeSelf());
    EXPECT_FALSE(box->CloseBtn()->gameObject()->activeSelf());
    ClickOn(box->YesBtn());
    EXPECT_TRUE(box->isOpened());  // no action: only the sound
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Btn_Click_1"}));

    // Neither label nor action: no buttons at all; only code closes it.
    UIManager_Overlay::ShowMessageBoxUI("Notice", "Wait", std::nullopt, {});
    EXPECT_FALSE(box->YesBtn()->gameObject()->activeSelf());
    EXPECT_FALSE(box->NoBtn()->gameObject()->activeSelf());
    Tap({540, 960});
    EXPECT_EQ(gameClicks, 0);  // the box's dim takes the touch
    box->Close();
    EXPECT_FALSE(box->isOpened());

    // An action without a label shows the button with an empty caption.
    UIManager_Overlay::ShowMessageBoxUI("Notice", "m", std::nullopt, [] {}, "No", {});
    EXPECT_TRUE(box->YesBtn()->gameObject()->activeSelf());
    EXPECT_EQ(box->YesBtnLabel()->text(), "");
    EXPECT_TRUE(box->NoBtn()->gameObject()->activeSelf());
}

TEST_F(OverlayTest, SecondBoxReplacesTheFirstOnesActionsButKeepsSceneWiring) {
    std::vector<std::string> calls;
    UIManager_Overlay::ShowMessageBoxUI(
        "A", "first", "Yes", [&] { calls.push_back("first yes"); }, "No", [&] { calls.push_back("first no"); }, true);
    UIManager_Overlay::ShowMessageBoxUI(
        "B", "second", "Yes",
        [&] {
            calls.push_back("second yes");
            UIManager_Overlay::GetMessageBoxUI()->Close();
        },
        std::nullopt, {}, true);
    EXPECT_EQ(box->TitleTxt()->text(), "B");
    EXPECT_FALSE(box->NoBtn()->gameObject()->activeSelf());
    EXPECT_EQ(box->NoBtn()->onClick.ListenerCount(), 0u);  // hidden, and the first box's action is gone too
    ClickOn(box->YesBtn());
    EXPECT_EQ(calls, (std::vector<std::string>{"second yes"}));
    EXPECT_FALSE(box->isOpened());
    EXPECT_EQ(Sounds().size(), 1u);  // an action that closes the box still sounds

    // The close button's listener comes from the scene and survives every SetData.
    box->SetData("C", "third", "OK", {}, std::nullopt, {}, true);
    box->Open();
    ASSERT_TRUE(box->CloseBtn()->gameObject()->activeSelf());
    ClickOn(box->CloseBtn());
    EXPECT_FALSE(box->isOpened());
    box->SetData("D", "fourth", "OK", {});
    EXPECT_FALSE(box->CloseBtn()->gameObject()->activeSelf());
}

TEST_F(OverlayTest, ButtonHiddenWhilePressedReappearsAtItsRestScale) {
    CustomButton* yes = box->YesBtn();
    UIManager_Overlay::ShowMessageBoxUI("t", "m", "OK", {});
    const Vector3 rest = yes->transform().LocalScale();
    const Vector2 screen = canvas->GetComponent<Canvas>()->CanvasToScreen(yes->rtf()->CanvasPosition());
    platform.QueuePointerDown(screen);
    Frames(1);
    ASSERT_NE(yes->transform().LocalScale(), rest);  // pressed
    box->Close();                                    // closed by code (a backend answer) while the finger is still down
    platform.QueuePointerUp(screen);
    Frames(1);
    UIManager_Overlay::ShowMessageBoxUI("t", "m", "OK", {});
    EXPECT_EQ(yes->transform().LocalScale(), rest);
}

TEST_F(OverlayTest, LockBlocksAtOnceAndHiddenBeforeItsDelayNeverShows) {
    Image* veil = lock->BackgroundImg.Get();
    Image* loading = lock->LoadingImg2();
    UIManager_Overlay::ShowScreenLockUI(1, 0.5f);
    EXPECT_TRUE(lock->isOpened());
    float most = 0;
    for (int frame = 0; frame < 30; ++frame) {  // half a second
        Tap({540, 960});
        most = std::max({most, Alpha(veil), Alpha(loading)});
    }
    EXPECT_EQ(gameClicks, 0);
    UIManager_Overlay::HideScreenLockUI();
    Frames(90);
    EXPECT_EQ(most, 0.f);
    EXPECT_EQ(Alpha(veil), 0.f);
    EXPECT_EQ(Alpha(loading), 0.f);
    Tap({540, 960});
    EXPECT_EQ(gameClicks, 1);
}

TEST_F(OverlayTest, LockFadesInAfterItsDelayOnRealTimeThenPulses) {
    Time::SetTimeScale(0);  // the game is paused: UI fades run on
    UIManager_Overlay::ShowScreenLockUI(0.5f, 0.5f);
    Frames(29);
    EXPECT_EQ(Alpha(lock->BackgroundImg.Get()), 0.f);
    Frames(31);
    EXPECT_FLOAT_EQ(Alpha(lock->BackgroundImg.Get()), 0.5f);
    EXPECT_FLOAT_EQ(Alpha(lock->LoadingImg2()), 1.f);
    Frames(60);  // a second of pulse: down towards half and back
    EXPECT_NEAR(Alpha(lock->LoadingImg2()), 0.5f, 0.02f);
    Frames(60);
    EXPECT_NEAR(Alpha(lock->LoadingImg2()), 1.f, 0.02f);

    // Showing it again restarts the fade from transparent.
    UIManager_Overlay::ShowScreenLockUI(0, 1);
    EXPECT_EQ(Alpha(lock->LoadingImg2()), 0.f);
    EXPECT_EQ(Alpha(lock->BackgroundImg.Get()), 0.f);
    Frames(30);
    EXPECT_GT(Alpha(lock->BackgroundImg.Get()), 0.f);
    EXPECT_LT(Alpha(lock->BackgroundImg.Get()), 0.5f);
    Time::SetTimeScale(1);
}

TEST_F(OverlayTest, LockMessageIsClearedByClosing) {
    UIManager_Overlay::SetScreenLockUIMessage("x");  // set while closed: kept
    EXPECT_EQ(lock->MessageTxt()->text(), "x");
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    EXPECT_EQ(lock->MessageTxt()->text(), "x");
    UIManager_Overlay::HideScreenLockUI();
    UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
    EXPECT_EQ(lock->MessageTxt()->text(), "");
    UIManager_Overlay::HideScreenLockUI();  // one hide ends it however often it was shown
    EXPECT_FALSE(lock->isOpened());
}

TEST_F(OverlayTest, FlashTurnsTheScreenRedWithinItsDurationThenGoes) {
    Time::SetTimeScale(0.1f);  // an army hit slows the game; the flash is real time
    UIManager_Overlay::ShowFlashUI({1, 0, 0, 0.4f}, 0.02f);
    Image* image = flash->FlashImage();
    EXPECT_TRUE(flash->isOpened());
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0}));
    Frames(1);  // 1/60 s
    EXPECT_TRUE(flash->isOpened());
    EXPECT_GT(Alpha(image), 0.35f);
    Frames(1);  // past 0.02 s: the peak, drawn at the end of this frame
    EXPECT_TRUE(flash->isOpened());
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0.4f}));
    Frames(1);
    EXPECT_FALSE(flash->isOpened());
    Time::SetTimeScale(1);
}

// An army's hit shows the flash from a Routine; whatever the frame time, the
// peak is among what the UI draws at the end of some frame before it goes.
struct FlashCaller : Component {
    Routine Hit() {
        UIManager_Overlay::ShowFlashUI({1, 0, 0, 0.4f}, 0.02f);
        co_return;
    }
    Routine Later() {
        co_await NextFrame{};
        co_await Hit();
    }
};

TEST_F(OverlayTest, FlashPeakIsDrawnAtAnyFrameRate) {
    auto* caller = scene().CreateObject("caller")->AddComponent<FlashCaller>();
    for (int fps : {120, 60, 45, 30}) {
        SCOPED_TRACE(fps);
        platform.SetFrameSeconds(1.f / static_cast<float>(fps));
        caller->StartRoutine(caller->Later());  // shown in the Routine pass of the next frame
        int peaks = 0, frames = 0;
        for (; frames < 10; ++frames) {
            Frames(1);
            for (const auto& item : ui->BuildDrawList())
                if (item.graphic == flash->FlashImage() && item.graphic->color().a == 0.4f) ++peaks;
            if (frames > 0 && !flash->isOpened()) break;
        }
        EXPECT_GE(peaks, 1);
        EXPECT_FALSE(flash->isOpened());
        EXPECT_LT(frames, 10);
    }
}

TEST_F(OverlayTest, LastOverlayCreatedStays) {
    GameObject* second = LoadCanvas();
    auto* newer = second->GetComponentInChildren<UIManager_Overlay>();
    Frames(1);
    EXPECT_EQ(scene().FindComponents<UIManager_Overlay>(true), (std::vector<UIManager_Overlay*>{newer}));
    UIManager_Overlay::ShowMessageBoxUI("t", "m", "OK", {});
    EXPECT_TRUE(newer->MsgBoxUI()->isOpened());
}

TEST_F(OverlayTest, WithoutAnOverlayTheOperationsReportAndDoNothing) {
    scene().DestroyImmediate(canvas);
    const auto problems = Problems([] {
        UIManager_Overlay::ShowScreenLockUI(0, 0.5f);
        UIManager_Overlay::ShowMessageBoxUI("t", "m", "OK", {});
        EXPECT_EQ(UIManager_Overlay::GetMessageBoxUI(), nullptr);
    });
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("UIManager_Overlay.ShowScreenLockUI: no overlay in the scene"), std::string::npos);
}

// A player who asked for reduced motion gets no red screen flash.
TEST_F(OverlayTest, ReducedMotionShowsNoFlash) {
    PlayerSettings::SetReducedMotion(true);
    UIManager_Overlay::ShowFlashUI({1, 0, 0, 0.4f}, 0.02f);
    EXPECT_FALSE(flash->isOpened());
    PlayerSettings::Reset();
    UIManager_Overlay::ShowFlashUI({1, 0, 0, 0.4f}, 0.02f);
    EXPECT_TRUE(flash->isOpened());
}

}  // namespace
