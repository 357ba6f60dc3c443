/*
 * Passes ad requests on to ServerAdsNetwork and turns its reports into ready bits and one answer
 * per rewarded request. Initialize registers this object as the network's listener, and OnDestroy
 * takes it off again. The stored callback also marks a video as under way: it is set before Show
 * and emptied when the rewarded placement finishes.
 */
#include "game/ads/VideoAdsController.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(VideoAdsController);

namespace {
// Builds a log line such as "ShowBanner(True)".
std::string Call(const char* operation, bool value) {
    return std::string(operation) + "(" + (value ? "True" : "False") + ")";
}
}  // namespace

void VideoAdsController::VisitFields(engine::Fields& f) {
    AdsNetworkController::VisitFields(f);
    f("gameId", gameId);
    f("placementId_Banner", placementId_Banner);
    f("placementId_Rewarded", placementId_Rewarded);
}

void VideoAdsController::Initialize(bool testMode) {
    // 1. Once per run.
    engine::Log::Info(Call("Initialize", isInitialized));
    if (isInitialized) return;
    isTestMode = testMode;
    // Reset before the network starts, since its ready reports add bits to this value.
    readiedAdsTypes = 0;
    if (ServerAdsNetwork* network = ServerAdsNetwork::Instance())
        network->Initialize(gameId, isTestMode, {placementId_Banner, placementId_Rewarded}, this);
    isInitialized = true;
}

void VideoAdsController::OnDestroy() {
    // The network keeps a plain pointer to this object, so it has to be withdrawn before the
    // object goes.
    if (ServerAdsNetwork* network = ServerAdsNetwork::Instance()) network->RemoveListener(this);
}

bool VideoAdsController::IsReadiedAdsType(EAdsType adsType) const {
    const int bits = static_cast<int>(adsType);
    // Every bit asked for must be set: with only bit 1 ready, a request for bits 1 and 2 gives 1,
    // not 3, and so false.
    return (readiedAdsTypes & bits) == bits;
}

void VideoAdsController::OnPlacementReady(const std::string& placementId) {
    // 2. A placement is ready.
    if (placementId == placementId_Banner) {
        readiedAdsTypes |= static_cast<int>(EAdsType::Banner);
        engine::Log::Info("OnPlacementReady Banner");
    } else if (placementId == placementId_Rewarded) {
        readiedAdsTypes |= static_cast<int>(EAdsType::RewardedVideo);
        engine::Log::Info("OnPlacementReady RewardedVideo");
    }
}

void VideoAdsController::ShowRewardedVideoAds(ResultCallback onFinished) {
    // 3. A video only when the rewarded placement is ready and nobody else is watching.
    ServerAdsNetwork* network = ServerAdsNetwork::Instance();
    // The ready bit stays set after a showing, so a request can pass this test with no creative
    // loaded. The network then answers Failed through OnPlacementFinished.
    if (!IsReadiedAdsType(EAdsType::RewardedVideo) || !network || OnRewardedAdsFinished) {
        // Not ready, or playing for another caller: this caller still hears once.
        if (onFinished) onFinished(AdShowResult::Failed);
        return;
    }
    OnRewardedAdsFinished = std::move(onFinished);
    network->Show(placementId_Rewarded);
}

void VideoAdsController::OnPlacementFinished(const std::string& placementId, AdShowResult result) {
    // 4. Only the rewarded placement answers the caller.
    if (placementId != placementId_Rewarded) return;
    // Emptied before the call, so that a callback which asks for another video at once is not
    // turned away as a second caller.
    ResultCallback callback = std::move(OnRewardedAdsFinished);
    OnRewardedAdsFinished = nullptr;
    if (callback) callback(result);
}

void VideoAdsController::OnPlacementStart(const std::string&) {}
void VideoAdsController::OnNetworkError(const std::string&) {}

void VideoAdsController::ShowBanner() {
    // 5. The banner, when ready.
    const bool ready = IsReadiedAdsType(EAdsType::Banner);
    engine::Log::Info(Call("ShowBanner", ready));
    // The bit may be older than the creative; the network checks again and shows nothing if none
    // is loaded.
    if (!ready) return;
    if (ServerAdsNetwork* network = ServerAdsNetwork::Instance()) {
        // Set first, because the network places the strip during ShowBanner.
        network->SetBannerPosition(BannerPosition::BottomCenter);
        network->ShowBanner(placementId_Banner);
    }
}

void VideoAdsController::HideBanner() {
    engine::Log::Info("HideBanner");
    if (ServerAdsNetwork* network = ServerAdsNetwork::Instance()) network->HideBanner();
}

}  // namespace quorvane
