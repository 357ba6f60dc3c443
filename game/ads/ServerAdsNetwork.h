// The second ad network of the desktop game: ads served by the game server
// (quorvane-server's /Ads/ routes). Each placement of the app gets one
// creative at a time (a picture of the game's assets and a caption) for the
// signed-in player; the server keeps a frequency cap per player. It speaks
// like a mobile ad SDK: initialized once with the app id, it reports to its
// listener when a placement is ready and how a shown placement finished
// (Failed, Skipped or Finished), and shows banners where it is told.
//
// With no server configured, or nobody signed in (AdsServerLink), nothing is
// ever ready. Showing a placement that has no creative reports it finished
// with Failed. Answers come from the frame loop.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/ads/AdClip.h"
#include "game/ads/AdShowResult.h"
#include "game/core/BaseSingleton.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace quorvane {

class AdPlayerUI;
class AdsServerClient;

class IServerAdsListener {
public:
    virtual ~IServerAdsListener() = default;
    virtual void OnPlacementReady(const std::string& placementId) = 0;
    virtual void OnPlacementStart(const std::string& placementId) = 0;
    virtual void OnPlacementFinished(const std::string& placementId, AdShowResult result) = 0;
    virtual void OnNetworkError(const std::string& message) = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

class ServerAdsNetwork : public BaseComponentSingleton<ServerAdsNetwork> {
public:
    static constexpr float kCloseAfter = 5;  // seconds before a creative can be closed
    static constexpr const char* kBackdrop = "Ads/backdrop_night";

    // Designer-set: the video panel and the banner strip.
    engine::Ref<AdPlayerUI> player;
    engine::ObjectRef banner;
    engine::Ref<engine::Image> bannerImg;
    engine::Ref<engine::Label> bannerCaptionTxt;
    engine::Ref<engine::Label> bannerBadgeTxt;

    // Starts the network for the app `gameId` and these placements; the
    // listener is told of them from then on. A second call changes nothing.
    void Initialize(const std::string& gameId, bool testMode, std::vector<std::string> placementIds,
                    IServerAdsListener* listener);
    bool IsInitialized() const { return m_initialized; }
    // The listener goes (it is being destroyed); nothing is reported to it any more.
    void RemoveListener(IServerAdsListener* listener);
    // Whether the placement has a creative now.
    bool IsReady(const std::string& placementId) const;
    // Plays the placement's creative in the video panel.
    void Show(const std::string& placementId);
    void SetBannerPosition(BannerPosition position) { m_bannerPosition = position; }
    void ShowBanner(const std::string& placementId);
    // Hides the banner and lets its creative go.
    void HideBanner();
    bool IsBannerShowing() const;

    void VisitFields(engine::Fields& f) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Placement {
        bool loaded = false;
        bool fetching = false;
        std::string impressionId;
        AdClip clip;
    };
    void Fetch(const std::string& placementId);
    void Report(const std::string& placementId, const std::string& impressionId, AdShowResult result);
    void FinishShow(const std::string& placementId, AdShowResult result);

    bool m_initialized = false;
    bool m_testMode = false;
    std::string m_gameId;
    IServerAdsListener* m_listener = nullptr;
    std::map<std::string, Placement> m_placements;
    uint64_t m_linkVersion = 0;
    std::string m_bannerPlacement;
    BannerPosition m_bannerPosition = BannerPosition::BottomCenter;
    std::unique_ptr<AdsServerClient> m_client;
};

}  // namespace quorvane
