/*
 * Fetches one creative per placement from the game server, shows it as a video or a banner,
 * reports the outcome and then asks for the next one. Update sets this going: when the version of
 * AdsServerLink differs from m_linkVersion, it forgets what was loaded and calls Fetch for each
 * placement. A creative that passes the checks in Fetch sets `loaded`, which Show clears as it
 * starts and HideBanner as it ends. Report sends the outcome, and its answer calls Fetch again.
 * Initialize must come first, since Update does nothing before it.
 */
#include "game/ads/ServerAdsNetwork.h"

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdPlayerUI.h"
#include "game/ads/AdsServerClient.h"
#include "game/ads/AdsServerLink.h"
#include "game/online/MainThreadDispatcher.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(ServerAdsNetwork);

void ServerAdsNetwork::VisitFields(engine::Fields& f) {
    BaseComponentSingleton<ServerAdsNetwork>::VisitFields(f);
    f("player", player);
    f("banner", banner);
    f("bannerImg", bannerImg);
    f("bannerCaptionTxt", bannerCaptionTxt);
    f("bannerBadgeTxt", bannerBadgeTxt);
}

void ServerAdsNetwork::Awake() { RegisterSingleton(); }

void ServerAdsNetwork::OnDestroy() {
    // Cleared before the client goes, so that nothing set off by dropping the client can reach the
    // listener.
    m_listener = nullptr;
    m_client.reset();
}

void ServerAdsNetwork::Initialize(const std::string& gameId, bool testMode, std::vector<std::string> placementIds,
                                  IServerAdsListener* listener) {
    if (m_initialized) return;
    m_initialized = true;
    m_gameId = gameId;
    m_testMode = testMode;
    m_listener = listener;
    // Makes an unloaded entry for each id. Empty ids are left out and a repeated id shares one
    // entry. No request goes out here; Update sends them.
    for (const std::string& id : placementIds)
        if (!id.empty()) m_placements[id];
    // One less cannot equal the current version, even at 0, where the unsigned value wraps round
    // instead of going negative.
    m_linkVersion = AdsServerLink::Version() - 1;  // the first frame looks at the link
}

// The comparison keeps a listener that is not the current one from detaching the one that is.
void ServerAdsNetwork::RemoveListener(IServerAdsListener* listener) {
    if (m_listener == listener) m_listener = nullptr;
}

bool ServerAdsNetwork::IsReady(const std::string& placementId) const {
    // Looked up with find, because operator[] would add an entry for an unknown id and Update
    // would then fetch it.
    auto it = m_placements.find(placementId);
    return it != m_placements.end() && it->second.loaded;
}

void ServerAdsNetwork::Update() {
    if (!m_initialized || AdsServerLink::Version() == m_linkVersion) return;
    // Another server or player: what was loaded was for the old one.
    m_linkVersion = AdsServerLink::Version();
    // Cleared before the link is tested, so that a link that has become unusable also leaves
    // nothing ready.
    for (auto& [id, placement] : m_placements) {
        placement.loaded = false;
        placement.impressionId.clear();
    }
    if (!AdsServerLink::IsUsable()) return;
    // A placement whose request is still out is skipped by its `fetching` flag; the answer to that
    // request finds the version changed and asks again. The ids are keys of the map already, so
    // Fetch adds no entry during this loop.
    for (auto& [id, placement] : m_placements) Fetch(id);
}

void ServerAdsNetwork::Fetch(const std::string& placementId) {
    Placement& placement = m_placements[placementId];
    // At most one request per placement is out at a time. A call turned away here is not queued:
    // the next try comes from a link change or from the answer to a report.
    if (placement.fetching || !AdsServerLink::IsUsable() || m_gameId.empty()) return;
    placement.fetching = true;
    if (!m_client) m_client = std::make_unique<AdsServerClient>();
    nlohmann::json body = {{"AppId", m_gameId}, {"PlacementId", placementId}};
    if (engine::Localization* loc = engine::Localization::Current()) body["Language"] = loc->Language();
    engine::Ref<ServerAdsNetwork> self(this);
    // Kept by value to tell a stale answer. A request sent at version 4 whose answer comes after
    // Update has moved to 5 is dropped, whatever it holds, and sent again over the new link.
    const uint64_t version = m_linkVersion;
    m_client->Post(AdsServerLink::ServerUrl(), "/Ads/GetPlacement", AdsServerLink::SessionTicket(), std::move(body),
                   [self, placementId, version](const nlohmann::json* data, const std::string& error) {
                       if (!self) return;
                       Placement& p = self->m_placements[placementId];
                       // Must come before the version test: with the flag still set, the Fetch
                       // below would return at once and the placement would stay without a
                       // request.
                       p.fetching = false;
                       if (version != self->m_linkVersion) {
                           self->Fetch(placementId);  // the link changed while this was on its way
                           return;
                       }
                       if (!data) {
                           engine::Log::Warning("server ads: " + placementId + ": " + error);
                           if (self->m_listener) self->m_listener->OnNetworkError(placementId + ": " + error);
                           return;
                       }
                       if (!data->value("Ready", false)) return;  // nothing to show now (the frequency cap)
                       // Missing keys fall back to defaults: no "Seconds" gives 12, while a
                       // missing image or impression id becomes an empty string, which the check
                       // below turns down.
                       const nlohmann::json creative = data->value("Creative", nlohmann::json::object());
                       AdClip clip;
                       clip.id = creative.value("CreativeId", std::string());
                       clip.hero = creative.value("Image", std::string());
                       clip.seconds = static_cast<float>(creative.value("Seconds", 12));
                       clip.closeAfter = kCloseAfter;
                       clip.backdrop = kBackdrop;
                       clip.heroMotion = AdHeroMotion::Bob;
                       clip.textsAreTerms = false;
                       // This single caption is also the text that ShowBanner puts on the strip.
                       clip.captions.push_back({0, creative.value("Caption", std::string())});
                       const std::string impression = data->value("ImpressionId", std::string());
                       engine::ResourceStore* store = engine::ResourceStore::Current();
                       // Either a .png or a .json of that name will do. Without a resource store
                       // no picture counts as known.
                       const bool pictureKnown = store && !clip.hero.empty() &&
                                                 (store->Find(clip.hero, ".png") || store->Find(clip.hero, ".json"));
                       // Both limits are inclusive: a clip of exactly kMinSeconds or kMaxSeconds
                       // is accepted.
                       if (!pictureKnown || impression.empty() || clip.seconds < AdClip::kMinSeconds ||
                           clip.seconds > AdClip::kMaxSeconds) {
                           // A creative this game cannot show: the server hears it failed, so it costs the player no
                           // view.
                           if (self->m_listener)
                               self->m_listener->OnNetworkError(placementId + ": creative \"" + clip.id +
                                                                "\" cannot be shown (picture \"" + clip.hero + "\")");
                           if (!impression.empty()) self->Report(placementId, impression, AdShowResult::Failed);
                           return;
                       }
                       // The entry is filled in and marked loaded before the listener hears of it,
                       // so a listener that calls IsReady or Show from its callback finds the
                       // creative in place.
                       p.clip = std::move(clip);
                       p.impressionId = impression;
                       p.loaded = true;
                       if (self->m_listener) self->m_listener->OnPlacementReady(placementId);
                   });
}

// Sends how an impression went, then fetches the placement's next creative, whether the server
// accepted the report or it failed. With no client or no usable link it does neither, and the next
// link change starts the fetching again.
void ServerAdsNetwork::Report(const std::string& placementId, const std::string& impressionId, AdShowResult result) {
    if (!m_client || !AdsServerLink::IsUsable()) return;
    nlohmann::json body = {{"AppId", m_gameId},
                           {"PlacementId", placementId},
                           {"ImpressionId", impressionId},
                           {"Result", AdShowResultName(result)}};
    engine::Ref<ServerAdsNetwork> self(this);
    m_client->Post(AdsServerLink::ServerUrl(), "/Ads/ReportPlacement", AdsServerLink::SessionTicket(), std::move(body),
                   [self, placementId](const nlohmann::json* data, const std::string& error) {
                       if (!self) return;
                       if (!data && self->m_listener) self->m_listener->OnNetworkError(placementId + ": " + error);
                       // The next creative once the server knows how this one went (its cap counts it).
                       self->Fetch(placementId);
                   });
}

void ServerAdsNetwork::FinishShow(const std::string& placementId, AdShowResult result) {
    // Reported from the frame loop's queue, as an SDK's callbacks are: the
    // caller of the facade hears of it on the next frame.
    engine::Ref<ServerAdsNetwork> self(this);
    MainThreadDispatcher::Post([self, placementId, result] {
        // The listener is read when the queued call runs, not when it is posted, so one removed in
        // between is not called.
        if (self && self->m_listener) self->m_listener->OnPlacementFinished(placementId, result);
    });
}

void ServerAdsNetwork::Show(const std::string& placementId) {
    auto it = m_placements.find(placementId);
    AdPlayerUI* panel = player.Get();
    // A panel that is already playing fails the new request but leaves that placement's creative
    // loaded for a later Show.
    if (it == m_placements.end() || !it->second.loaded || !panel || panel->IsPlaying()) {
        // Nothing to show: the placement finishes as failed.
        FinishShow(placementId, AdShowResult::Failed);
        return;
    }
    Placement& placement = it->second;
    // Cleared before playing, so one creative is not played twice. The next becomes ready only
    // after another Fetch.
    placement.loaded = false;
    // Copied because a link change during the video clears the entry's id and a new fetch replaces
    // it, while `closed` has to report the impression that was played.
    const std::string impression = placement.impressionId;
    engine::Ref<ServerAdsNetwork> self(this);
    // Shared by the two callbacks below, which outlive this call. Closing before `watched` has
    // fired leaves it false and gives Skipped; closing after gives Finished.
    auto watched = std::make_shared<bool>(false);
    AdPlayerUI::Listener listener;
    listener.started = [self, placementId] {
        if (self && self->m_listener) self->m_listener->OnPlacementStart(placementId);
    };
    listener.watched = [watched] { *watched = true; };
    listener.closed = [self, placementId, impression, watched] {
        if (!self) return;
        const AdShowResult result = *watched ? AdShowResult::Finished : AdShowResult::Skipped;
        self->Report(placementId, impression, result);
        self->FinishShow(placementId, result);
    };
    panel->Play(placement.clip, std::move(listener));
}

// Unlike Show, this does nothing and reports nothing when there is no creative. The placement
// stays loaded while the strip is up, which is how HideBanner knows there is an impression to
// report.
void ServerAdsNetwork::ShowBanner(const std::string& placementId) {
    auto it = m_placements.find(placementId);
    engine::GameObject* strip = banner.Get();
    if (it == m_placements.end() || !it->second.loaded || !strip) return;
    m_bannerPlacement = placementId;
    if (auto* rt = strip->GetComponent<engine::RectTransform>()) {
        const bool bottom = m_bannerPosition == BannerPosition::BottomCenter;
        // Anchors and pivot share one point, so the strip's own edge meets its parent's: {0.5, 0}
        // for the bottom centre, {0.5, 1} for the top centre.
        rt->anchorMin = {0.5f, bottom ? 0.f : 1.f};
        rt->anchorMax = rt->anchorMin;
        rt->pivot = rt->anchorMin;
        rt->anchoredPosition = {0, 0};
    }
    if (engine::Image* img = bannerImg.Get()) img->SetSprite(it->second.clip.hero);
    if (engine::Label* txt = bannerCaptionTxt.Get())
        txt->SetText(it->second.clip.captions.empty() ? std::string() : it->second.clip.captions.front().text);
    if (engine::Label* badge = bannerBadgeTxt.Get()) badge->SetText(engine::Localization::Term("Ads/Badge"));
    strip->SetActive(true);
}

bool ServerAdsNetwork::IsBannerShowing() const {
    engine::GameObject* strip = banner.Get();
    return strip && strip->activeSelf();
}

// The strip is hidden in any case, but a report goes out only for a banner still loaded. After a
// link change Update has already cleared it, and a second call finds no banner placement and
// stops.
void ServerAdsNetwork::HideBanner() {
    if (engine::GameObject* strip = banner.Get()) strip->SetActive(false);
    if (m_bannerPlacement.empty()) return;
    auto it = m_placements.find(m_bannerPlacement);
    if (it != m_placements.end() && it->second.loaded) {
        it->second.loaded = false;
        Report(m_bannerPlacement, it->second.impressionId, AdShowResult::Finished);
    }
    m_bannerPlacement.clear();
}

}  // namespace quorvane
