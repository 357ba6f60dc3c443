// The primary ad network of the desktop game: house ads of our own. Its
// "videos" are promotional clips drawn by the engine from a clip set of the
// assets (AdClip.h) and played full screen by the video panel (AdPlayerUI).
// It speaks like a mobile ad SDK: the network is initialized once, and one
// shared rewarded-video object loads one video at a time for an ad unit (the
// ad unit id names the clip set) and reports what happens through its events.
//
//   HouseAdsNetwork::Initialize([] { ... });
//   RewardBasedVideoAd& ad = HouseAdsNetwork::Instance()->RewardBasedVideo();
//   ad.OnAdLoaded.Subscribe([] { ... });
//   ad.LoadAd(AdRequest{}, "Ads/HouseClips");
//
// Loading and initializing answer from the frame loop (never inside the call).
// A load fails when the network is switched off (`houseAdsEnabled`), when the
// ad unit names no clip set, or when the set does not read.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Handle.h"
#include "game/ads/AdClip.h"
#include "game/core/BaseSingleton.h"

namespace quorvane {

class AdPlayerUI;
class HouseAdsNetwork;

struct AdRequest {
    std::vector<std::string> testDevices;  // devices that get test ads
};

struct AdReward {
    std::string Type;
    double Amount = 0;
};

// The network's shared rewarded-video object.
class RewardBasedVideoAd {
public:
    engine::Event<> OnAdLoaded;
    engine::Event<const std::string&> OnAdFailedToLoad;  // the network's message
    engine::Event<> OnAdOpening;
    engine::Event<> OnAdStarted;
    engine::Event<const AdReward&> OnAdRewarded;
    engine::Event<> OnAdClosed;
    engine::Event<> OnAdLeavingApplication;

    // Loads the next clip of the ad unit's set; reports loaded or failed to load.
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const { return m_loaded; }
    // Plays the loaded clip: opening now, then started, rewarded (watched to the
    // end) and closed. False (nothing happens) without a loaded clip, or while
    // the video panel plays something else.
    bool Show();
    bool IsShowing() const { return m_showing; }
    // The clip loaded (or playing); meaningful while IsLoaded or IsShowing.
    const AdClip& LoadedClip() const { return m_clip; }
    const std::string& AdUnitId() const { return m_adUnitId; }

private:
    friend class HouseAdsNetwork;
    engine::Ref<HouseAdsNetwork> m_network;
    std::string m_adUnitId;
    AdClip m_clip;
    size_t m_nextClip = 0;  // the clips of a set take turns
    bool m_loaded = false;
    bool m_showing = false;
    uint64_t m_loadSerial = 0;
};

class HouseAdsNetwork : public BaseComponentSingleton<HouseAdsNetwork> {
public:
    static constexpr const char* kRewardType = "coins";

    // Designer-set: the panel that plays the clips, and the setting that switches the network off.
    engine::Ref<AdPlayerUI> player;
    bool houseAdsEnabled = true;

    // Starts the network; `onComplete` runs from the frame loop.
    static void Initialize(std::function<void()> onComplete);
    RewardBasedVideoAd& RewardBasedVideo() { return m_rewardBasedVideo; }
    AdPlayerUI* Player() const;

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    friend class RewardBasedVideoAd;
    RewardBasedVideoAd m_rewardBasedVideo;
};

}  // namespace quorvane
