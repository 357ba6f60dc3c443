/*
 * Turns the events of a shared rewarded-video object into a ready bit and a single result for the
 * waiting caller. Initialize leads to the first RequestRewardBasedVideo, which subscribes the
 * handlers and loads; the loaded handler sets the bit that ShowRewardedVideoAds needs. Showing
 * stores the callback, and whichever of the failed, rewarded or closed handlers comes first
 * answers it through AnswerPending. The rewarded and closed handlers then request the next load,
 * which closes the cycle.
 */
#include "game/ads/GoogleAdsController.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(GoogleAdsController);

namespace {
std::string Call(const char* operation, bool value) {
    return std::string(operation) + "(" + (value ? "True" : "False") + ")";
}
constexpr int kRewarded = static_cast<int>(EAdsType::RewardedVideo);
}  // namespace

void ADUnitIDSet::VisitFields(engine::Fields& f) {
    f("androidID", androidID);
    f("iosID", iosID);
}

void GoogleAdsController::VisitFields(engine::Fields& f) {
    AdsNetworkController::VisitFields(f);
    f("rewardedAdsUnitIDSet", rewardedAdsUnitIDSet);
}

void GoogleAdsController::Initialize(bool testMode) {
    // 1. Once per run.
    engine::Log::Info(Call("Initialize", isInitialized));
    if (isInitialized) return;
    isTestMode = testMode;
    readiedAdsTypes = 0;
    // The completion holds a Ref because it runs later, from the frame loop, when the component
    // may be gone. isInitialized turns true only there, after the first load has been requested.
    engine::Ref<GoogleAdsController> self(this);
    HouseAdsNetwork::Initialize([self] {
        if (!self) return;
        self->RequestRewardBasedVideo();
        self->isInitialized = true;
    });
}

bool GoogleAdsController::IsReadiedAdsType(EAdsType adsType) const {
    const int bits = static_cast<int>(adsType);
    // Every bit asked for must be set: with readiedAdsTypes 1, asking for 3 gives 1 & 3 = 1, not
    // 3, so the answer is false.
    return (readiedAdsTypes & bits) == bits;
}

void GoogleAdsController::RequestRewardBasedVideo() {
    // 2. The first request takes the network's shared object and subscribes the handlers.
    const std::string adUnitId = isTestMode ? kTestAdUnitID : rewardedAdsUnitIDSet.androidID;
    // Skipped once the network is held, so later loads do not subscribe the handlers again. When
    // no network is found the Ref stays empty and the next request looks again.
    if (!rewardBasedVideoNetwork) {
        HouseAdsNetwork* network = HouseAdsNetwork::Instance();
        if (!network) {
            HandleRewardBasedVideoFailedToLoad("the scene has no house-ad network");
            return;
        }
        rewardBasedVideoNetwork = engine::Ref<HouseAdsNetwork>(network);
        Subscribe(network->RewardBasedVideo());
    }
    AdRequest request;
    if (isTestMode) request.testDevices.push_back(kTestDeviceID);
    rewardBasedVideoNetwork->RewardBasedVideo().LoadAd(request, adUnitId);
}

void GoogleAdsController::Subscribe(RewardBasedVideoAd& ad) {
    engine::Ref<GoogleAdsController> self(this);
    // Wraps a handler without arguments and keeps the event's address with its token, because
    // Unsubscribe needs both. The inner lambda copies self, since it outlives this method.
    auto plain = [this, &self](engine::Event<>& event, void (GoogleAdsController::*handler)()) {
        m_plainTokens.emplace_back(&event, event.Subscribe([self, handler] {
            if (self) (self.Get()->*handler)();
        }));
    };
    plain(ad.OnAdLoaded, &GoogleAdsController::HandleRewardBasedVideoLoaded);
    m_failedToken = ad.OnAdFailedToLoad.Subscribe([self](const std::string& message) {
        if (self) self->HandleRewardBasedVideoFailedToLoad(message);
    });
    plain(ad.OnAdOpening, &GoogleAdsController::HandleRewardBasedVideoOpened);
    plain(ad.OnAdStarted, &GoogleAdsController::HandleRewardBasedVideoStarted);
    m_rewardedToken = ad.OnAdRewarded.Subscribe([self](const AdReward& reward) {
        if (self) self->HandleRewardBasedVideoRewarded(reward);
    });
    plain(ad.OnAdClosed, &GoogleAdsController::HandleRewardBasedVideoClosed);
    plain(ad.OnAdLeavingApplication, &GoogleAdsController::HandleRewardBasedVideoLeftApplication);
}

void GoogleAdsController::Unsubscribe() {
    HouseAdsNetwork* network = rewardBasedVideoNetwork.Get();
    // The stored event pointers lead into the network's own ad object, so they are followed only
    // while the network still exists; otherwise the tokens are just dropped.
    if (network) {
        RewardBasedVideoAd& ad = network->RewardBasedVideo();
        for (auto& [event, token] : m_plainTokens) event->Unsubscribe(token);
        ad.OnAdFailedToLoad.Unsubscribe(m_failedToken);
        ad.OnAdRewarded.Unsubscribe(m_rewardedToken);
    }
    m_plainTokens.clear();
}

void GoogleAdsController::OnDestroy() { Unsubscribe(); }

void GoogleAdsController::AnswerPending(AdShowResult result) {
    // The member is emptied before the call, so the callback sees no result pending, and a later
    // answer for the same video finds nothing to call.
    ResultCallback callback = std::move(OnRewardedAdsFinished);
    OnRewardedAdsFinished = nullptr;
    if (callback) callback(result);
}

// 3. The handlers.
void GoogleAdsController::HandleRewardBasedVideoLoaded() {
    readiedAdsTypes |= kRewarded;
    engine::Log::Info("HandleRewardBasedVideoLoaded event received");
}

void GoogleAdsController::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    readiedAdsTypes &= ~kRewarded;
    engine::Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    AnswerPending(AdShowResult::Failed);
    // No new request: the next one follows a shown video.
}

void GoogleAdsController::HandleRewardBasedVideoOpened() {
    engine::Log::Info("HandleRewardBasedVideoOpened event received");
}

void GoogleAdsController::HandleRewardBasedVideoStarted() {
    engine::Log::Info("HandleRewardBasedVideoStarted event received");
}

void GoogleAdsController::HandleRewardBasedVideoLeftApplication() {
    engine::Log::Info("HandleRewardBasedVideoLeftApplication event received");
}

void GoogleAdsController::HandleRewardBasedVideoRewarded(const AdReward& reward) {
    // Cleared before the answer, so a caller that asks for another video from inside its callback
    // gets Failed.
    readiedAdsTypes &= ~kRewarded;
    std::ostringstream amount;
    amount << reward.Amount;
    engine::Log::Info("HandleRewardBasedVideoRewarded event received for " + amount.str() + " " + reward.Type);
    AnswerPending(AdShowResult::Finished);
    RequestRewardBasedVideo();
}

void GoogleAdsController::HandleRewardBasedVideoClosed() {
    readiedAdsTypes &= ~kRewarded;
    engine::Log::Info("HandleRewardBasedVideoClosed event received");
    AnswerPending(AdShowResult::Skipped);  // nothing left to answer after a reward
    RequestRewardBasedVideo();
}

void GoogleAdsController::ShowRewardedVideoAds(ResultCallback onFinished) {
    // 4. A video only when ready.
    const bool ready = IsReadiedAdsType(EAdsType::RewardedVideo);
    engine::Log::Info(Call("ShowRewardedVideoAds", ready));
    if (!ready || !rewardBasedVideoNetwork) {
        // Asked without a video: the caller still hears once.
        if (onFinished) onFinished(AdShowResult::Failed);
        return;
    }
    if (OnRewardedAdsFinished) {
        // A video is already playing for another caller, who keeps it.
        if (onFinished) onFinished(AdShowResult::Failed);
        return;
    }
    // Stored before Show, because Show raises events whose handlers may need the callback. When
    // Show returns false no closing event follows, so the caller is answered here; the ready bit
    // is left as it was.
    OnRewardedAdsFinished = std::move(onFinished);
    if (!rewardBasedVideoNetwork->RewardBasedVideo().Show()) AnswerPending(AdShowResult::Failed);
}

}  // namespace quorvane
