// The primary ad network's controller: keeps one rewarded video of the
// house-ad network (HouseAdsNetwork) loaded and plays it for AdsManager.
// Loading sets it ready; a shown video (rewarded or closed) clears it and
// loads the next; a failed load stays failed until a later shown video.
// A video watched to the end answers Finished (the reward comes before the
// close); one closed early answers Skipped; a load that fails while a caller
// waits answers Failed.
#pragma once
#include <string>

#include "engine/core/Event.h"
#include "game/ads/AdsNetworkController.h"
#include "game/ads/HouseAdsNetwork.h"

namespace quorvane {

// The rewarded-video ad unit ids of the two phone platforms; the desktop uses
// androidID. For the house network an ad unit id names a clip set of the assets.
struct ADUnitIDSet {
    std::string androidID;
    std::string iosID;
    void VisitFields(engine::Fields& f);
};

class GoogleAdsController : public AdsNetworkController {
public:
    // Used instead of the designer's ad unit in test mode, with the test device below.
    static constexpr const char* kTestAdUnitID = "Ads/TestClips";
    static constexpr const char* kTestDeviceID = "QUORVANE-DESKTOP-TEST";

    bool isInitialized = false;
    bool isTestMode = false;
    int readiedAdsTypes = 0;  // bit set of EAdsType
    // Designer-set.
    ADUnitIDSet rewardedAdsUnitIDSet;

    void Initialize(bool isTestMode) override;
    bool IsReadiedAdsType(EAdsType adsType) const override;
    void ShowRewardedVideoAds(ResultCallback onFinished) override;
    bool IsWaitingForResult() const { return static_cast<bool>(OnRewardedAdsFinished); }

    void VisitFields(engine::Fields& f) override;

protected:
    void OnDestroy() override;

private:
    void RequestRewardBasedVideo();
    void Subscribe(RewardBasedVideoAd& ad);
    void Unsubscribe();
    void AnswerPending(AdShowResult result);

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const AdReward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    engine::Ref<HouseAdsNetwork> rewardBasedVideoNetwork;  // the shared object's network, once taken
    ResultCallback OnRewardedAdsFinished;
    std::vector<std::pair<engine::Event<>*, engine::Event<>::Token>> m_plainTokens;
    engine::Event<const std::string&>::Token m_failedToken = 0;
    engine::Event<const AdReward&>::Token m_rewardedToken = 0;
};

}  // namespace quorvane
