// The panels and effects the game run drives: the tutorial overlay, the
// effect-chance banner, the floating hit counter, the gold counter and the
// one-time effect, each through what its callers rely on.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/fx/Fx_OneTime.h"
#include "game/hud/HpUI.h"
#include "game/screens/EffectChanceUI.h"
#include "game/screens/TutorialUI.h"
#include "game/screens/UserGoldUI.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

using namespace quorvane;
using engine::Vector3;

namespace {

// Waits on a Routine of a panel, as the game's cycles do, and notes the frame it ended.
struct Waiter : engine::Component {
    // Stays -1 while the awaited routine runs, so a wait that never ends fails the lower bound
    // checked against it.
    int endedAtFrame = -1;
    // The routine comes in by value and so lives in this coroutine's frame for the whole wait; a
    // reference to the caller's temporary would dangle after the first suspension.
    engine::Routine Wait(engine::Routine routine) {
        co_await std::move(routine);
        endedAtFrame = static_cast<int>(engine::Time::frameCount());
    }
};

class Panels : public gameplay_test::GameplayFixture {
protected:
    // Creates the component on first use and hands back the same one afterwards. The object
    // belongs to the scene, so the pointer is only borrowed.
    Waiter* waiter() {
        if (!m_waiter) m_waiter = scene().CreateObject("waiter")->AddComponent<Waiter>();
        return m_waiter;
    }
    Waiter* m_waiter = nullptr;
};

TEST_F(Panels, TheTutorialIgnoresTapsForItsLockTimeInRealTimeThenClosesOnATapAndRunsItsActionOnce) {
    TutorialUI* tutorial = ui->TutorialUI();
    ASSERT_TRUE(tutorial);
    int closed = 0;
    engine::Time::SetTimeScale(0);  // the callers stop the game clock
    // The first argument is the lock time in seconds, counted from Open. With the game clock at 0,
    // the lock can only run out if it is measured in unscaled time.
    tutorial->SetData(2, {0, -3, 0}, {300, 300}, {0, -3, 0}, "Tutorial text", [&] { ++closed; });
    EXPECT_EQ(tutorial->messageTxt->text(), "Tutorial text");
    EXPECT_EQ(tutorial->MaskImgRtf()->sizeDelta, (engine::Vector2{300, 300}));
    tutorial->Open();
    EXPECT_TRUE(tutorial->IsOpen());
    EXPECT_TRUE(tutorial->IsLocked());

    // 113 frames are 1.88 s and the tap takes one more, so it is seen at 1.9 s, still inside the 2
    // s lock. The 12 frames after it bring the total to 126, which is 2.1 s.
    Frames(113);  // 1.9 s after opening
    Tap();
    EXPECT_TRUE(tutorial->IsOpen());
    EXPECT_EQ(closed, 0);
    Frames(12);  // 2.1 s
    EXPECT_FALSE(tutorial->IsLocked());
    EXPECT_TRUE(tutorial->skipTxt->gameObject()->activeSelf());
    Tap();
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_EQ(closed, 1);
    tutorial->Close();  // already closed: the action does not run again
    Tap();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(tutorial->OpenCount(), 1);
}

TEST_F(Panels, TheTapThatClosesATutorialIsNotAlsoAShotOfTheCharacterItHeld) {
    ReadyToPlay(3);
    TutorialUI* tutorial = ui->TutorialUI();
    character->IsLocked = true;
    // The closing action is what frees the character, so it becomes able to fire within the very
    // frame in which the tap is seen.
    tutorial->SetData(0.5f, {0, 0, 0}, {0, 0}, {0, 0, 0}, "", [&] { character->IsLocked = false; });
    tutorial->Open();
    // 36 frames, past the lock of 0.5 s, which is 30 frames.
    Seconds(0.6f);
    Tap();
    EXPECT_FALSE(tutorial->IsOpen());
    EXPECT_FALSE(character->IsLocked);
    // The tap has to be used up by the tutorial. If the character also saw it after being
    // unlocked, one projectile would already be flying here; the second tap shows that it can
    // fire.
    EXPECT_TRUE(Flying().empty());
    Tap();
    EXPECT_EQ(Flying().size(), 1u);
}

TEST_F(Panels, TheEffectBannerClosesAfterItsDurationInRealTimeAndItsWaitEndsOnTheNextFrame) {
    EffectChanceUI* banner = ui->EffectChanceUI();
    ASSERT_TRUE(banner);
    engine::Time::SetTimeScale(0);
    banner->SetData(EEffectType::LastLife, 2);
    EXPECT_EQ(banner->effectNameTxt->text(), "LastLife");
    const int openedAt = static_cast<int>(engine::Time::frameCount());
    banner->Open();
    EXPECT_TRUE(banner->isOpened());
    EXPECT_EQ(CountSfx("EffectChance_1"), 1);
    waiter()->StartRoutine(waiter()->Wait(banner->WaitClose()));

    int closedAt = -1;
    // Steps one frame at a time to catch the exact frame of closing. The limit of 180 frames, 3 s,
    // turns a banner that never closes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 180 && closedAt < 0; ++i) {
        Frames(1);
        if (!banner->isOpened()) closedAt = static_cast<int>(engine::Time::frameCount());
    }
    ASSERT_GT(closedAt, 0);
    EXPECT_NEAR(closedAt - openedAt, 120, 1);  // 2 s of frames of 1/60 s
    Frames(2);
    // The waiter may resume in the closing frame or in the one after it, and both are accepted.
    EXPECT_GE(waiter()->endedAtFrame, closedAt);
    EXPECT_LE(waiter()->endedAtFrame, closedAt + 1);
    EXPECT_EQ(banner->OpenCount(), 1);
}

TEST_F(Panels, AHitCounterFollowsItsUnitShowsItsNumberAndGoesBackToThePoolWhenTheUnitIsGone) {
    HpUI* counter = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnUI(HpUI::kPoolKey, {0, 20, 0}, counter, ui->MidCanvas()));
    engine::GameObject* unit = scene().CreateObject("unit");
    unit->transform().SetPosition({2, 3, 0});
    counter->SetTarget(unit, false);
    counter->SetHp(3);
    EXPECT_EQ(counter->hpTxt->text(), "3");
    EXPECT_EQ(counter->hpTxt->fontSize(), counter->MonsterFontSize);
    // The counter needs a frame to move to its target before its place is compared.
    Frames(1);
    auto* rt = counter->gameObject()->GetComponent<engine::RectTransform>();
    engine::Vector2 expected;
    // The expected point goes through the counter's own canvas, so the check holds whatever the
    // screen size or camera set-up.
    ASSERT_TRUE(rt->GetCanvas()->WorldToCanvasPoint(unit->transform().Position(), expected));
    const engine::Vector2 at = rt->CanvasPosition();
    EXPECT_NEAR(at.x, expected.x, 1e-2f);
    EXPECT_NEAR(at.y, expected.y, 1e-2f);

    scene().Destroy(unit);
    // Leaves time for the unit to be destroyed and for the counter to notice that its target is
    // gone.
    Frames(2);
    EXPECT_FALSE(counter->gameObject()->activeSelf());
    HpUI* again = nullptr;
    // The same key must give back the same object, which shows that the counter was switched off
    // and kept, not destroyed.
    ASSERT_TRUE(SpawnMaster::TrySpawnUI(HpUI::kPoolKey, {0, 20, 0}, again, ui->MidCanvas()));
    EXPECT_EQ(again, counter);  // reused from the pool
}

TEST_F(Panels, GoldTakenLandsOnTheGoldCounter) {
    UserGoldUI* gold = ui->UserGoldUI();
    ASSERT_TRUE(gold);
    gold->SetData(10);
    gold->UpdateUI(false);
    EXPECT_EQ(gold->goldAmountTxt->text(), "10");
    ui->ShowTakeGoldParticle({1, 2, 0}, 0);
    // An amount of zero starts no particle.
    EXPECT_EQ(ui->TakeGoldParticleCount(), 0);
    ui->ShowTakeGoldParticle({1, 2, 0}, 3);
    // The count goes up once for each call, not for each coin: 3 gold make one particle effect.
    EXPECT_EQ(ui->TakeGoldParticleCount(), 1);
    EXPECT_EQ(ui->LastTakeGoldParticlePos(), (Vector3{1, 2, 0}));
    EXPECT_EQ(gold->goldAmount, 10);  // the coins are still on their way
    Seconds(3);
    EXPECT_EQ(gold->goldAmount, 13);
    EXPECT_EQ(gold->goldAmountTxt->text(), "13");
}

TEST_F(Panels, AOneTimeEffectStartsAFrameAfterPlayAndGoesBackToThePoolAfterItsDuration) {
    Fx_OneTime* fx = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_Proj_Hit", {0, 1, 0}, 0, fx));
    // The frame counts below hold only without a start delay, so a changed asset fails here first.
    ASSERT_EQ(fx->startDelay, 0.f);
    fx->Play();
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_FALSE(fx->IsEmitting());
    Frames(1);
    EXPECT_TRUE(fx->IsEmitting());
    // The extra 0.1 s is a margin of 6 frames past the end of the effect.
    Seconds(fx->duration + 0.1f);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    EXPECT_FALSE(fx->IsPlaying());

    Fx_OneTime* again = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_Proj_Hit", {0, 1, 0}, 0, again));
    EXPECT_EQ(again, fx);
    again->Play();
    // The count belongs to the pooled object and is not reset on reuse, so the second Play gives
    // 2.
    EXPECT_EQ(again->PlayCount(), 2);
    EXPECT_TRUE(again->IsPlaying());
}

}  // namespace
