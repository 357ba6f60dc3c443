#include "game/ads/AdsManager.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(AdsManager);

void AdsManager::VisitFields(engine::Fields& f) {
    BaseComponentSingleton<AdsManager>::VisitFields(f);
    f("m_VideoAdsController", m_VideoAdsController);
    f("m_GoogleAdsController", m_GoogleAdsController);
}

void AdsManager::Awake() { RegisterSingleton(); }

void AdsManager::Initialize() {
    if (AdsNetworkController* c = m_VideoAdsController.Get()) c->Initialize(false);
    if (AdsNetworkController* c = m_GoogleAdsController.Get()) c->Initialize(false);
}

bool AdsManager::IsReadiedAdsType(EAdsType adsType) const {
    const AdsNetworkController* google = m_GoogleAdsController.Get();
    const AdsNetworkController* video = m_VideoAdsController.Get();
    return (google && google->IsReadiedAdsType(adsType)) || (video && video->IsReadiedAdsType(adsType));
}

void AdsManager::ShowRewardedVideoAds(ResultCallback OnRewardedAdsFinished) {
    // 1. The primary network when it has a video, else the second one, else Failed at once.
    AdsNetworkController* chosen = nullptr;
    const char* network = "";
    if (AdsNetworkController* c = m_GoogleAdsController.Get(); c && c->IsReadiedAdsType(EAdsType::RewardedVideo)) {
        chosen = c;
        network = "primary";
    } else if (AdsNetworkController* v = m_VideoAdsController.Get();
               v && v->IsReadiedAdsType(EAdsType::RewardedVideo)) {
        chosen = v;
        network = "second";
    }
    // A video already playing keeps its caller; replacing that callback would leave it unanswered.
    if (!chosen || onRewardedAdsFinished) {
        if (OnRewardedAdsFinished) OnRewardedAdsFinished(AdShowResult::Failed);
        return;
    }
    // 2. One pending caller; the waiting Routine hands the outcome over on the main thread.
    onRewardedAdsFinished = std::move(OnRewardedAdsFinished);
    playingNetwork = network;
    isFinishedShowRewardedVideoAds = false;
    StartRoutine(WaitingRewardedVideo());
    // 3. The network's completion only stores the outcome.
    chosen->ShowRewardedVideoAds([self = engine::Ref<AdsManager>(this)](AdShowResult result) {
        if (!self) return;
        self->ShowRewardedVideoAdsResult = result;
        self->isFinishedShowRewardedVideoAds = true;
    });
}

engine::Routine AdsManager::WaitingRewardedVideo() {
    // 4. Checked once a frame from the next one.
    do { co_await engine::NextFrame{}; } while (!isFinishedShowRewardedVideoAds);
    ResultCallback callback = std::move(onRewardedAdsFinished);
    onRewardedAdsFinished = nullptr;
    playingNetwork.clear();
    if (callback) callback(ShowRewardedVideoAdsResult);
}

void AdsManager::ShowBanner() {
    if (AdsNetworkController* v = m_VideoAdsController.Get(); v && v->IsReadiedAdsType(EAdsType::Banner))
        v->ShowBanner();
}

void AdsManager::HideBanner() {
    if (AdsNetworkController* v = m_VideoAdsController.Get(); v && v->IsReadiedAdsType(EAdsType::Banner))
        v->HideBanner();
}

}  // namespace quorvane
