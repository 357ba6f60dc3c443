// The ads facade: starts the ad networks, says whether an ad of a kind is
// ready, and plays a rewarded video through whichever network has one,
// handing the outcome back on the main thread, at most one frame late.
// The ad networks are components of the scene (AdsNetworkController); with
// none configured nothing is ever ready and a video answers Failed at once.
// One caller at a time: asking again while a video plays answers Failed at
// once to the new caller; the first one still hears of its own video.
//
//   AdsManager::Instance()->ShowRewardedVideoAds([](AdShowResult r) { ... });
#pragma once
#include <functional>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "game/ads/AdShowResult.h"
#include "game/ads/AdsNetworkController.h"
#include "game/core/BaseSingleton.h"
#include "game/core/GameTypes.h"

namespace quorvane {

class AdsManager : public BaseComponentSingleton<AdsManager> {
public:
    using ResultCallback = std::function<void(AdShowResult result)>;

    // Designer-set: the networks of the scene, or none.
    engine::Ref<AdsNetworkController> m_VideoAdsController;
    engine::Ref<AdsNetworkController> m_GoogleAdsController;

    // Initializes each network present, test mode off.
    void Initialize();
    // Either network has every kind of adsType ready.
    bool IsReadiedAdsType(EAdsType adsType) const;
    // Plays a rewarded video (the primary network first) and calls back exactly once.
    void ShowRewardedVideoAds(ResultCallback OnRewardedAdsFinished);
    void ShowBanner();
    void HideBanner();

    bool IsWaiting() const { return static_cast<bool>(onRewardedAdsFinished); }
    // The network playing the video now: "primary", "second", or empty.
    const std::string& PlayingNetwork() const { return playingNetwork; }

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    engine::Routine WaitingRewardedVideo();

    bool isFinishedShowRewardedVideoAds = false;
    AdShowResult ShowRewardedVideoAdsResult = AdShowResult::Failed;
    ResultCallback onRewardedAdsFinished;
    std::string playingNetwork;
};

}  // namespace quorvane
