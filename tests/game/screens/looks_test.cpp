// What the game's screens hand to the renderer: the background image and the
// time-reward button draw with the values the game animates (scroll offset,
// mask amounts, the flash's overlay amount), not with the shared material as
// it was loaded.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/ads/RewardBtn.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;

namespace {

class Looks : public gameplay_test::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        gm->IsPlaying = false;
    }
    engine::Image* Background() {
        engine::GameObject* o = scene().FindByName("backgroundImage");
        return o ? o->GetComponent<engine::Image>() : nullptr;
    }
};

TEST_F(Looks, TheBackgroundImageDrawsWithTheScrollAndMaskOfTheManager) {
    engine::Image* bg = Background();
    ASSERT_NE(bg, nullptr);
    ui->ChangeBGMaterialMaskAmount(0, true, 0.5f, EStageType::Boss, 0.5f);
    Frames(3);
    EXPECT_GT(ui->BackgroundMaterialOffset, 0.f);
    EXPECT_FLOAT_EQ(bg->GetMaterialFloat("_SubTexScrollOffset", -1), ui->BackgroundMaterialOffset);
    EXPECT_FLOAT_EQ(bg->GetMaterialFloat("_SubTexMaskAmount", -1), 0.5f);
    EXPECT_EQ(bg->GetMaterialColor("_MainTexColor", engine::Color::Black()).ToHtml(), "#5F3E75FF");
    // Tweened back: the image follows the tween frame by frame.
    ui->ChangeBGMaterialMaskAmount(0.4f, false, 0.01f, EStageType::Normal, 0.15f);
    Seconds(0.2f);
    const float midway = bg->GetMaterialFloat("_SubTexMaskAmount", -1);
    EXPECT_GT(midway, 0.15f);
    EXPECT_LT(midway, 0.5f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(bg->GetMaterialFloat("_SubTexMaskAmount", -1), 0.15f);
}

TEST_F(Looks, TheRewardButtonsFlashReachesItsPicture) {
    ui->OpenHomeUI();
    Seconds(1.5f);  // the bottom row has popped in
    RewardBtn* button = ui->RewardBtn();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->image(), nullptr);
    button->ShowTouchEffect();
    EXPECT_EQ(button->image()->material(), RewardBtn::kOverlayMaterial);
    bool flashed = false;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        EXPECT_FLOAT_EQ(button->image()->GetMaterialFloat("_OverlayAmount", 0), button->OverlayAmount());
        flashed = flashed || button->OverlayAmount() > 0.1f;
    }
    EXPECT_TRUE(flashed);
}

}  // namespace
