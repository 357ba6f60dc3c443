// The ads facade over its two networks: which network plays, that the caller
// hears of the outcome exactly once on the main thread, and that with no
// network ready the answer is Failed at once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/ads/RewardBtn.h"
#include "tests/support/EngineFixture.h"

using namespace quorvane;

namespace {

// A network that reports its outcome when the test says so, from outside the frame loop.
struct FakeNetwork : AdsNetworkController {
    bool ready = false;
    int shows = 0;
    int initialized = 0;
    ResultCallback pending;
    void Initialize(bool) override { ++initialized; }
    bool IsReadiedAdsType(EAdsType adsType) const override {
        return ready && (static_cast<int>(adsType) & ~static_cast<int>(EAdsType::RewardedVideo)) == 0;
    }
    void ShowRewardedVideoAds(ResultCallback onFinished) override {
        ++shows;
        pending = std::move(onFinished);
    }
    void Report(AdShowResult r) {
        if (auto p = std::move(pending)) p(r);
    }
};

class Ads : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine->AddSystem<engine::TweenSystem>();
        ads = scene().CreateObject("AdsManager")->AddComponent<AdsManager>();
        google = scene().CreateObject("GoogleAdsController")->AddComponent<FakeNetwork>();
        video = scene().CreateObject("VideoAdsController")->AddComponent<FakeNetwork>();
        ads->m_GoogleAdsController = google;
        ads->m_VideoAdsController = video;
    }
    void Show() {
        ads->ShowRewardedVideoAds([this](AdShowResult r) { results.push_back(r); });
    }
    AdsManager* ads = nullptr;
    FakeNetwork* google = nullptr;
    FakeNetwork* video = nullptr;
    std::vector<AdShowResult> results;
};

TEST_F(Ads, InitializeStartsBothNetworks) {
    ads->Initialize();
    EXPECT_EQ(google->initialized, 1);
    EXPECT_EQ(video->initialized, 1);
}

TEST_F(Ads, WithNothingReadyTheAnswerIsFailedAtOnceWithoutWaiting) {
    EXPECT_FALSE(ads->IsReadiedAdsType(EAdsType::RewardedVideo));
    Show();
    EXPECT_EQ(results, (std::vector<AdShowResult>{AdShowResult::Failed}));
    EXPECT_FALSE(ads->IsWaiting());
    EXPECT_EQ(google->shows + video->shows, 0);
}

TEST_F(Ads, ThePrimaryNetworkPlaysWhenBothAreReady) {
    google->ready = video->ready = true;
    Show();
    EXPECT_EQ(google->shows, 1);
    EXPECT_EQ(video->shows, 0);
}

TEST_F(Ads, TheSecondNetworksReportReachesTheCallerOnTheNextFrameExactlyOnce) {
    video->ready = true;
    Show();
    ASSERT_EQ(video->shows, 1);
    EXPECT_TRUE(ads->IsWaiting());
    video->Report(AdShowResult::Finished);
    EXPECT_TRUE(results.empty());  // not from inside the network's report
    Frames(1);
    EXPECT_EQ(results, (std::vector<AdShowResult>{AdShowResult::Finished}));
    Frames(3);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(ads->IsWaiting());
    EXPECT_STREQ(AdShowResultName(AdShowResult::Skipped), "Skipped");
}

TEST_F(Ads, ShowingTheReadyLookTwiceKeepsOneFlashCycle) {
    engine::GameObject* o = scene().CreateObject("rewardBtn");
    o->AddComponent<engine::RectTransform>();
    RewardBtn* button = o->AddComponent<RewardBtn>();
    button->ShowTouchEffect();
    button->ShowTouchEffect();
    Frames(30);  // 0.4 s wait, then the flash
    EXPECT_EQ(engine::Tween::ActiveCount(), 1);
    // Hidden and shown again (the home screen's pop-in): it still flashes.
    o->SetActive(false);
    EXPECT_EQ(engine::Tween::ActiveCount(), 0);
    o->SetActive(true);
    Frames(30);
    EXPECT_EQ(engine::Tween::ActiveCount(), 1);
    button->ShowCooltimeEffect();
    EXPECT_TRUE(button->isCooltiming);
    EXPECT_FALSE(button->isTouchEffecting);
}

}  // namespace
