// The seam between AdsManager and one ad network: the primary network (the
// scene's "GoogleAdsController") and the second one ("VideoAdsController")
// are components of this kind. A controller reports a video's outcome once,
// through the callback it was given, from wherever its network answers;
// AdsManager brings it to the main thread.
#pragma once
#include <functional>

#include "engine/scene/Component.h"
#include "game/ads/AdShowResult.h"
#include "game/core/GameTypes.h"

namespace quorvane {

class AdsNetworkController : public engine::Component {
public:
    using ResultCallback = std::function<void(AdShowResult result)>;

    virtual void Initialize(bool isTestMode) = 0;
    // Every kind of adsType is ready.
    virtual bool IsReadiedAdsType(EAdsType adsType) const = 0;
    virtual void ShowRewardedVideoAds(ResultCallback onFinished) = 0;
    // Only the second network shows banners.
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
};

}  // namespace quorvane
