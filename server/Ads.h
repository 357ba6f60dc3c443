// The server's ad network: placements of the game's apps answer one creative
// (a picture of the game's assets and a caption) to a signed-in player, at
// most `MaxViews` shown ones per player and placement in `WindowSeconds`,
// and take the report of how the creative ended.
//
// The catalogue is the asset folder's "Ads/ServerAds.json":
//   {"kind": "ServerAdCatalog", "apps": [{"AppId": "quorvane-desktop", "placements": [
//     {"PlacementId": "rewardedVideo", "MaxViews": 6, "WindowSeconds": 3600,
//      "creatives": [{"CreativeId": "forest", "Image": "Ads/creative_forest", "Seconds": 12,
//                     "Caption": {"en": "...", "ko": "..."}}]}]}]}
// An impression is recorded with each creative served; a player has at most
// one unreported impression per placement (a new request replaces it), and
// only reported ones that were shown (skipped or finished) count against the cap.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Db.h"

namespace qvserver {

struct AdCreative {
    std::string CreativeId, Image;
    std::map<std::string, std::string> Caption;  // by language; "en" is required
    int64_t Seconds = 12;
};

struct AdPlacement {
    std::string PlacementId;
    int64_t MaxViews = 6;
    int64_t WindowSeconds = 3600;
    std::vector<AdCreative> creatives;
};

struct AdCatalog {
    // By app id, then placement id.
    std::map<std::string, std::map<std::string, AdPlacement>> apps;
    // Reads the catalogue's JSON; false with `error` naming the member at fault.
    static bool FromJson(const nlohmann::json& j, AdCatalog& out, std::string* error);
};

class AdsService {
public:
    // Reads the catalogue under `assetsDir` (none there: no app has ads) and
    // makes the impressions table when it is missing. A catalogue that does not
    // read, or a database that fails, is logged and every ad request is refused
    // with the reason.
    AdsService(Database& db, const std::string& assetsDir);

    // Each answers the "data" object or throws ApiError.
    nlohmann::json GetPlacement(const std::string& playerId, const nlohmann::json& body);
    nlohmann::json ReportPlacement(const std::string& playerId, const nlohmann::json& body);

private:
    const AdPlacement& Find(const nlohmann::json& body) const;

    Database& m_db;
    AdCatalog m_catalog;
    std::string m_unavailable;  // why ads cannot be served; empty when they can
    uint64_t m_turn = 0;        // creatives of a placement take turns
};

}  // namespace qvserver
