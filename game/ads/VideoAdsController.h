// The second ad network's controller: listens to the server's ad network
// (ServerAdsNetwork) and plays its rewarded placement for AdsManager. Its
// readiness follows the network's ready reports and is not cleared by
// showing; a shown placement answers with the network's outcome.
#pragma once
#include <string>

#include "game/ads/AdsNetworkController.h"
#include "game/ads/ServerAdsNetwork.h"

namespace quorvane {

class VideoAdsController : public AdsNetworkController, public IServerAdsListener {
public:
    bool isInitialized = false;
    bool isTestMode = false;
    int readiedAdsTypes = 0;  // bit set of EAdsType
    // Designer-set: the network's app id and placement ids.
    std::string gameId;
    std::string placementId_Banner;
    std::string placementId_Rewarded;

    void Initialize(bool isTestMode) override;
    bool IsReadiedAdsType(EAdsType adsType) const override;
    void ShowRewardedVideoAds(ResultCallback onFinished) override;
    void ShowBanner() override;
    void HideBanner() override;

    // The network's reports.
    void OnPlacementReady(const std::string& placementId) override;
    void OnPlacementStart(const std::string& placementId) override;
    void OnPlacementFinished(const std::string& placementId, AdShowResult result) override;
    void OnNetworkError(const std::string& message) override;

    void VisitFields(engine::Fields& f) override;

protected:
    void OnDestroy() override;

private:
    ResultCallback OnRewardedAdsFinished;
};

}  // namespace quorvane
