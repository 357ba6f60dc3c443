/*
 * Serves ads from a catalogue file and records how each showing ended. The constructor loads the
 * catalogue and makes the table; if either step fails, m_unavailable keeps the reason and Find
 * refuses both kinds of request. GetPlacement stores an impression without a result and answers
 * with its id, unless the player has reached the placement's view cap. ReportPlacement later sets
 * the result on that row, once. Skipped and finished impressions count towards the cap of later
 * GetPlacement calls.
 */
#include "server/Ads.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include "server/Api.h"
#include "server/Clock.h"
#include "server/Log.h"
#include "server/Security.h"

namespace qvserver {

namespace {

// Returns false in every case, so a parser can store the message and leave in one statement. A
// null error drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool TextMember(const Json& j, const char* key, std::string& out, const std::string& where, std::string* error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
        return Fail(error, where + "." + key + ": expected a text that is not empty");
    out = it->get<std::string>();
    return true;
}

bool WholeMember(const Json& j, const char* key, int64_t minV, int64_t maxV, int64_t& out, const std::string& where,
                 std::string* error) {
    auto it = j.find(key);
    // A missing key is accepted and leaves out as it was, so the caller's default stands. A key
    // that is present must hold an integer in range; an explicit null is refused.
    if (it == j.end()) return true;
    if (!it->is_number_integer() || it->get<int64_t>() < minV || it->get<int64_t>() > maxV)
        return Fail(error, where + "." + key + ": expected a whole number from " + std::to_string(minV) + " to " +
                               std::to_string(maxV));
    out = it->get<int64_t>();
    return true;
}

// A text member of a request: present, a string of 1 to 64 letters, digits or "_-.".
std::string Id(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) throw BadParams(std::string(key) + ": required");
    if (!it->is_string()) throw BadParams(std::string(key) + ": expected a text");
    const std::string s = it->get<std::string>();
    if (s.empty() || s.size() > 64) throw BadParams(std::string(key) + ": expected 1 to 64 characters");
    // The cast matters: std::isalnum is undefined for negative values, which bytes above 127
    // become where char is signed.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            throw BadParams(std::string(key) + ": expected letters, digits, '_', '-' or '.'");
    return s;
}

// The cap query in GetPlacement spells out "Skipped" and "Finished" itself, so a change to these
// texts must be made there too.
const char* kResults[] = {"Failed", "Skipped", "Finished"};

}  // namespace

// Builds the catalogue in a local copy and assigns it to out only after the last check, so a
// failed parse leaves out unchanged. The first problem ends the parse, and its message carries the
// path to the spot, such as apps[0].placements[2].creatives[1].Image.
bool AdCatalog::FromJson(const Json& j, AdCatalog& out, std::string* error) {
    AdCatalog c;
    if (!j.is_object() || j.value("kind", "") != "ServerAdCatalog")
        return Fail(error, "an ad catalogue is {\"kind\": \"ServerAdCatalog\", \"apps\": [...]}");
    auto apps = j.find("apps");
    if (apps == j.end() || !apps->is_array()) return Fail(error, "apps: expected a list");
    for (size_t a = 0; a < apps->size(); ++a) {
        const Json& app = (*apps)[a];
        const std::string wa = "apps[" + std::to_string(a) + "]";
        if (!app.is_object()) return Fail(error, wa + ": expected an object");
        std::string appId;
        if (!TextMember(app, "AppId", appId, wa, error)) return false;
        if (c.apps.count(appId)) return Fail(error, wa + ".AppId: \"" + appId + "\" is listed twice");
        // This inserts the app's entry, so the check for a repeated AppId has to come before it.
        // An app with an empty placements list is accepted.
        auto& placements = c.apps[appId];
        auto list = app.find("placements");
        if (list == app.end() || !list->is_array()) return Fail(error, wa + ".placements: expected a list");
        for (size_t p = 0; p < list->size(); ++p) {
            const Json& pj = (*list)[p];
            const std::string wp = wa + ".placements[" + std::to_string(p) + "]";
            if (!pj.is_object()) return Fail(error, wp + ": expected an object");
            AdPlacement placement;
            if (!TextMember(pj, "PlacementId", placement.PlacementId, wp, error) ||
                !WholeMember(pj, "MaxViews", 1, 1000, placement.MaxViews, wp, error) ||
                !WholeMember(pj, "WindowSeconds", 1, 7 * 86400, placement.WindowSeconds, wp, error))
                return false;
            auto creatives = pj.find("creatives");
            // At least one creative is required because GetPlacement takes a remainder by the size
            // of this list.
            if (creatives == pj.end() || !creatives->is_array() || creatives->empty())
                return Fail(error, wp + ".creatives: expected a list of at least one creative");
            for (size_t k = 0; k < creatives->size(); ++k) {
                const Json& cj = (*creatives)[k];
                const std::string wc = wp + ".creatives[" + std::to_string(k) + "]";
                if (!cj.is_object()) return Fail(error, wc + ": expected an object");
                AdCreative creative;
                if (!TextMember(cj, "CreativeId", creative.CreativeId, wc, error) ||
                    !TextMember(cj, "Image", creative.Image, wc, error) ||
                    !WholeMember(cj, "Seconds", 10, 15, creative.Seconds, wc, error))
                    return false;
                auto caption = cj.find("Caption");
                if (caption == cj.end() || !caption->is_object())
                    return Fail(error, wc + ".Caption: expected an object of texts by language");
                for (auto it = caption->begin(); it != caption->end(); ++it) {
                    if (!it->is_string()) return Fail(error, wc + ".Caption." + it.key() + ": expected a text");
                    creative.Caption[it.key()] = it->get<std::string>();
                }
                // GetPlacement falls back to the "en" caption and uses it without a further check,
                // so a creative without one must not get into the catalogue.
                if (!creative.Caption.count("en")) return Fail(error, wc + ".Caption.en: required");
                placement.creatives.push_back(std::move(creative));
            }
            if (placements.count(placement.PlacementId))
                return Fail(error, wp + ".PlacementId: \"" + placement.PlacementId + "\" is listed twice");
            // std::move is only a cast, so PlacementId is still intact when it is used as the key;
            // the contents move in the assignment that follows.
            placements[placement.PlacementId] = std::move(placement);
        }
    }
    out = std::move(c);
    return true;
}

AdsService::AdsService(Database& db, const std::string& assetsDir) : m_db(db) {
    const std::filesystem::path file = std::filesystem::path(assetsDir) / "Ads" / "ServerAds.json";
    std::error_code ec;
    // A missing file is not an error: the catalogue stays empty, m_unavailable stays unset, and
    // Find answers that the app is unknown.
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        // With exceptions turned off, a syntax error gives a discarded value, which is tested
        // below.
        Json j = Json::parse(in, nullptr, false);
        std::string error;
        if (j.is_discarded()) error = "not valid JSON";
        else AdCatalog::FromJson(j, m_catalog, &error);
        if (!error.empty()) m_unavailable = "the ad catalogue " + file.string() + ": " + error;
    }
    if (m_unavailable.empty()) {
        // A database failure is caught here, so it turns ads off instead of escaping from the
        // constructor.
        try {
            m_db.Transaction([](DbConn& c) {
                c.LockMigrations();
                c.Exec(
                    "CREATE TABLE IF NOT EXISTS ad_impressions ("
                    " id TEXT PRIMARY KEY,"
                    " player_id TEXT NOT NULL REFERENCES players(id),"
                    " app_id TEXT NOT NULL,"
                    " placement_id TEXT NOT NULL,"
                    " creative_id TEXT NOT NULL,"
                    " served_at BIGINT NOT NULL,"
                    " result TEXT)");
                // The columns follow the cap query in GetPlacement: the three compared for
                // equality come first, then served_at, which is compared as a range.
                c.Exec(
                    "CREATE INDEX IF NOT EXISTS ad_impressions_cap ON ad_impressions (player_id, app_id, placement_id, "
                    "served_at)");
            });
        } catch (const std::exception& e) {
            m_unavailable = std::string("the ad impressions table could not be made: ") + e.what();
        }
    }
    if (!m_unavailable.empty()) LogError(m_unavailable + "; ad requests are refused");
}

// The returned reference points into m_catalog, so it holds only while the catalogue is left
// unchanged.
const AdPlacement& AdsService::Find(const Json& body) const {
    if (!m_unavailable.empty()) throw ApiError{503, "AdsUnavailable", 1503, "ads cannot be served now"};
    const std::string appId = Id(body, "AppId");
    const std::string placementId = Id(body, "PlacementId");
    auto app = m_catalog.apps.find(appId);
    if (app == m_catalog.apps.end()) throw BadParams("AppId: not an app of this server");
    auto placement = app->second.find(placementId);
    if (placement == app->second.end()) throw BadParams("PlacementId: not a placement of this app");
    return placement->second;
}

Json AdsService::GetPlacement(const std::string& playerId, const Json& body) {
    const AdPlacement& placement = Find(body);
    // Find has already checked that AppId is present and a text; operator[] on a const Json must
    // not be given a missing key.
    const std::string appId = body["AppId"].get<std::string>();
    std::string language = "en";
    // Language is optional: a value that is not a text is ignored, and one without a caption falls
    // back to "en" below.
    if (auto it = body.find("Language"); it != body.end() && it->is_string()) language = it->get<std::string>();
    Json answer;
    // One counter serves all players and placements, and it advances even when the cap then
    // refuses the ad. With 3 creatives, turn 7 picks index 1. The atomic add gives simultaneous
    // requests different turns.
    const uint64_t turn = std::atomic_ref<uint64_t>(m_turn).fetch_add(1);
    const AdCreative& creative = placement.creatives[turn % placement.creatives.size()];
    m_db.Transaction([&](DbConn& c) {
        // The lock comes before the count, so that two requests of one player cannot both count
        // the same views and both be served the last one allowed.
        c.LockPlayer(playerId);
        const int64_t now = NowSeconds();
        // The player's unreported impression of this placement is replaced.
        c.Exec("DELETE FROM ad_impressions WHERE player_id = ? AND app_id = ? AND placement_id = ? AND result IS NULL",
               {playerId, appId, placement.PlacementId});
        // With now at 10000 and a window of 3600 s, rows served after 6400 count, and one served
        // at exactly 6400 does not. Failed impressions never use up the cap.
        auto rows = c.Query(
            "SELECT COUNT(*) FROM ad_impressions WHERE player_id = ? AND app_id = ? AND placement_id = ?"
            " AND served_at > ? AND result IN ('Skipped', 'Finished')",
            {playerId, appId, placement.PlacementId, now - placement.WindowSeconds});
        const int64_t views = rows.empty() ? 0 : rows[0].Int(0);
        // With MaxViews 3, counts of 0 to 2 are served and 3 is refused. The return leaves only
        // the lambda; the answer set here is still sent.
        if (views >= placement.MaxViews) {
            answer = {{"Ready", false},
                      {"Reason", "frequency cap: " + std::to_string(views) + " views in the last " +
                                     std::to_string(placement.WindowSeconds) + " s"}};
            return;
        }
        const std::string impression = RandomHex(16);
        // The result column is left out and so starts as NULL, which marks the impression as
        // unreported for the DELETE above and for ReportPlacement.
        c.Exec(
            "INSERT INTO ad_impressions (id, player_id, app_id, placement_id, creative_id, served_at) VALUES (?, ?, ?, "
            "?, ?, ?)",
            {impression, playerId, appId, placement.PlacementId, creative.CreativeId, now});
        auto caption = creative.Caption.find(language);
        if (caption == creative.Caption.end()) caption = creative.Caption.find("en");
        answer = {{"Ready", true},
                  {"ImpressionId", impression},
                  {"Creative",
                   {{"CreativeId", creative.CreativeId},
                    {"Image", creative.Image},
                    {"Caption", caption->second},
                    {"Seconds", creative.Seconds}}}};
    });
    return answer;
}

Json AdsService::ReportPlacement(const std::string& playerId, const Json& body) {
    const AdPlacement& placement = Find(body);
    const std::string appId = body["AppId"].get<std::string>();
    const std::string impression = Id(body, "ImpressionId");
    auto it = body.find("Result");
    if (it == body.end() || !it->is_string())
        throw BadParams("Result: expected \"Failed\", \"Skipped\" or \"Finished\"");
    const std::string result = it->get<std::string>();
    if (result != kResults[0] && result != kResults[1] && result != kResults[2])
        throw BadParams("Result: expected \"Failed\", \"Skipped\" or \"Finished\"");
    m_db.Transaction([&](DbConn& c) {
        c.LockPlayer(playerId);
        // The id alone is not enough: player, app and placement must match the stored row too.
        // Since the result must still be NULL, a second report of the same impression changes 0
        // rows and is refused below.
        const int64_t changed = c.Exec(
            "UPDATE ad_impressions SET result = ? WHERE id = ? AND player_id = ? AND app_id = ? AND placement_id = ? "
            "AND result IS NULL",
            {result, impression, playerId, appId, placement.PlacementId});
        if (changed != 1) throw BadParams("ImpressionId: no unreported impression of this player and placement");
    });
    return {{"Recorded", true}};
}

}  // namespace qvserver
