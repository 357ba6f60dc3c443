/*
 * Loads promotional clips from the game's assets and plays them in the video panel, turning the
 * panel's callbacks into the events of one shared rewarded-video object. A load is posted to the
 * frame loop, where it either keeps a clip and raises the loaded event or raises the failed event
 * with a message. Showing uses that clip up and hands the panel a listener that raises the later
 * events. The posted work and the listener reach the ad through a Ref to the network component,
 * because the ad is a member of it and goes when it goes.
 */
#include "game/ads/HouseAdsNetwork.h"

#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "game/ads/AdPlayerUI.h"
#include "game/core/GameSettingManager.h"
#include "game/online/MainThreadDispatcher.h"
#include "game/online/UrlOpener.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(HouseAdsNetwork);

void HouseAdsNetwork::VisitFields(engine::Fields& f) {
    BaseComponentSingleton<HouseAdsNetwork>::VisitFields(f);
    f("player", player);
    f("houseAdsEnabled", houseAdsEnabled);
}

void HouseAdsNetwork::Awake() {
    RegisterSingleton();
    // Gives the ad its way back to this component. Until this has run, Show returns false and a
    // posted load ends without any event.
    m_rewardBasedVideo.m_network = engine::Ref<HouseAdsNetwork>(this);
}

AdPlayerUI* HouseAdsNetwork::Player() const { return player.Get(); }

void HouseAdsNetwork::Initialize(std::function<void()> onComplete) {
    // Nothing to reach: the clips are in the assets. Completion comes from the frame loop, as an SDK's would.
    MainThreadDispatcher::Post([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
}

void RewardBasedVideoAd::LoadAd(const AdRequest& /*request*/, const std::string& adUnitId) {
    m_adUnitId = adUnitId;
    m_loaded = false;
    // Only the latest request may answer. Two calls in one frame take serials 1 and 2; when the
    // first posted task runs, the counter is already 2, so it drops out without an event.
    const uint64_t serial = ++m_loadSerial;
    engine::Ref<HouseAdsNetwork> network = m_network;
    MainThreadDispatcher::Post([network, serial, adUnitId] {
        if (!network) return;
        RewardBasedVideoAd& ad = network->m_rewardBasedVideo;
        if (serial != ad.m_loadSerial) return;  // a later request replaced this one
        auto fail = [&ad](const std::string& message) { ad.OnAdFailedToLoad.Invoke(message); };
        if (!network->houseAdsEnabled) return fail("house ads are switched off (houseAdsEnabled is false)");
        if (!network->Player()) return fail("the scene has no video panel to play house ads in");
        engine::ResourceStore* store = engine::ResourceStore::Current();
        std::string error;
        auto clips = store ? LoadAdClipSet(*store, adUnitId, &error) : std::nullopt;
        if (!store) error = "no asset store is open";
        if (!clips) {
            // A clip set that is named but does not read is the designer's to fix: say where.
            if (!adUnitId.empty()) engine::ReportProblem("house ads: ad unit \"" + adUnitId + "\": " + error);
            return fail("ad unit \"" + adUnitId + "\": " + error);
        }
        // With three clips the counter values 0, 1, 2, 3 pick clips 0, 1, 2, 0. The set must not
        // be empty, as the remainder by zero is undefined.
        ad.m_clip = (*clips)[ad.m_nextClip % clips->size()];
        ++ad.m_nextClip;
        ad.m_loaded = true;
        ad.OnAdLoaded.Invoke();
    });
}

bool RewardBasedVideoAd::Show() {
    HouseAdsNetwork* network = m_network.Get();
    AdPlayerUI* panel = network ? network->Player() : nullptr;
    // Checked before anything changes, so a refused call leaves the loaded clip ready for a later
    // try.
    if (!m_loaded || m_showing || !panel || panel->IsPlaying()) return false;
    // The loaded clip is used up by showing it; the next one needs a new request.
    m_loaded = false;
    // Set before the opening event, so a handler that calls Show again is refused.
    m_showing = true;
    engine::Ref<HouseAdsNetwork> ref = m_network;
    auto ad = [ref]() -> RewardBasedVideoAd* { return ref ? &ref->m_rewardBasedVideo : nullptr; };
    OnAdOpening.Invoke();
    AdPlayerUI::Listener listener;
    listener.started = [ad] {
        if (RewardBasedVideoAd* a = ad()) a->OnAdStarted.Invoke();
    };
    listener.watched = [ad] {
        if (RewardBasedVideoAd* a = ad())
            a->OnAdRewarded.Invoke(AdReward{HouseAdsNetwork::kRewardType,
                                            static_cast<double>(GameSettingManager::VideoAdsRewardAmount())});
    };
    listener.closed = [ad] {
        if (RewardBasedVideoAd* a = ad()) {
            // Cleared before the event, so handlers of the close already see IsShowing as false.
            a->m_showing = false;
            a->OnAdClosed.Invoke();
        }
    };
    listener.leftApplication = [ad] {
        if (RewardBasedVideoAd* a = ad()) a->OnAdLeavingApplication.Invoke();
        // Outside the check above: the store page opens even when the network is gone.
        UrlOpener::Open(GameSettingManager::StorePageUrl());
    };
    panel->Play(m_clip, std::move(listener));
    return true;
}

}  // namespace quorvane
