// The ads' part of the automation protocol:
//   state "ads": {"ready": {"primary": B, "second": B}, "playing": "primary" | "second" | null,
//                 "clip": {"id", "seconds", "elapsed", "secondsLeft", "canClose"} | null,
//                 "banner": B, "answers": [{"result": "Finished", "frame": F}, ...]}
// (null without an ads facade; "answers" are the outcomes the requests below
// got, in order, with the frame each was heard in), and the requests
//   {"cmd": "ads_show"}: asks the facade for a rewarded video as a screen would;
//   {"cmd": "ads_banner", "show": B}: shows or hides the banner through the facade;
//   {"cmd": "ads_server", "url": "http://127.0.0.1:8787", "ticket": T}
// that hands the second network the game server and a player's session, as the
// backend client does at sign-in (an empty url forgets both).
#include <nlohmann/json.hpp>

#include "engine/time/Time.h"

#include "game/ads/AdPlayerUI.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsServerLink.h"
#include "game/ads/HouseAdsNetwork.h"
#include "game/ads/ServerAdsNetwork.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

bool Ready(const engine::Ref<AdsNetworkController>& controller) {
    const AdsNetworkController* c = controller.Get();
    return c && c->IsReadiedAdsType(EAdsType::RewardedVideo);
}

nlohmann::json& Answers() {
    static nlohmann::json answers = nlohmann::json::array();
    return answers;
}

const bool registered = SimHooks::AddStateWriter("ads", [](nlohmann::json& state) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        state["ads"] = nullptr;
        return;
    }
    nlohmann::json out = {
        {"ready", {{"primary", Ready(ads->m_GoogleAdsController)}, {"second", Ready(ads->m_VideoAdsController)}}}};
    out["playing"] = ads->PlayingNetwork().empty() ? nlohmann::json(nullptr) : nlohmann::json(ads->PlayingNetwork());
    AdPlayerUI* panel = nullptr;
    if (HouseAdsNetwork* house = HouseAdsNetwork::Instance()) panel = house->Player();
    if (panel && panel->IsPlaying()) {
        out["clip"] = {{"id", panel->Clip().id},
                       {"seconds", panel->Clip().seconds},
                       {"elapsed", panel->Elapsed()},
                       {"secondsLeft", panel->SecondsLeft()},
                       {"canClose", panel->CanClose()}};
    } else {
        out["clip"] = nullptr;
    }
    ServerAdsNetwork* server = ServerAdsNetwork::Instance();
    out["banner"] = server && server->IsBannerShowing();
    out["answers"] = Answers();
    state["ads"] = std::move(out);
});

const bool registeredCmd = SimHooks::AddCommand("ads_server", [](const nlohmann::json& req) {
    auto url = req.find("url");
    auto ticket = req.find("ticket");
    if (url == req.end() || !url->is_string()) return SimHooks::Error("ads_server: \"url\" must be a text");
    if (ticket != req.end() && !ticket->is_string()) return SimHooks::Error("ads_server: \"ticket\" must be a text");
    const std::string u = url->get<std::string>();
    if (!u.empty() && u.rfind("http://", 0) != 0)
        return SimHooks::Error("ads_server: \"url\" must be an http:// address");
    if (u.empty()) {
        AdsServerLink::Clear();
    } else {
        AdsServerLink::SetServerUrl(u);
        AdsServerLink::SetSessionTicket(ticket == req.end() ? std::string() : ticket->get<std::string>());
    }
    return nlohmann::json{{"ok", true}};
});

const bool registeredShow = SimHooks::AddCommand("ads_show", [](const nlohmann::json&) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return SimHooks::Error("ads_show: the scene has no ads facade");
    ads->ShowRewardedVideoAds([](AdShowResult result) {
        Answers().push_back({{"result", AdShowResultName(result)}, {"frame", engine::Time::frameCount()}});
    });
    return nlohmann::json{{"ok", true}};
});

const bool registeredBanner = SimHooks::AddCommand("ads_banner", [](const nlohmann::json& req) {
    AdsManager* ads = AdsManager::Instance();
    auto show = req.find("show");
    if (show == req.end() || !show->is_boolean()) return SimHooks::Error("ads_banner: \"show\" must be true or false");
    if (!ads) return SimHooks::Error("ads_banner: the scene has no ads facade");
    if (show->get<bool>()) ads->ShowBanner();
    else ads->HideBanner();
    return nlohmann::json{{"ok", true}};
});

}  // namespace

}  // namespace quorvane
