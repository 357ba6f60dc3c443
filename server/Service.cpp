#include "server/Service.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "server/Ads.h"
#include "server/Clock.h"
#include "server/Log.h"
#include "server/Security.h"

namespace qvserver {

using Json = nlohmann::json;

namespace {

// --- answers and refusals ----------------------------------------------------------

ApiError BadParams(const std::string& message) { return {400, "InvalidParams", 1000, message}; }
ApiError Refused(const std::string& message) { return {400, "CloudScriptRefused", 1401, message}; }
ApiError NotAuthenticated() { return {401, "NotAuthenticated", 1074, "the X-Authorization session ticket is missing, unknown or expired"}; }

const char* StatusText(int http) {
    switch (http) {
        case 200: return "OK";
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "NotFound";
        case 405: return "MethodNotAllowed";
        case 409: return "Conflict";
        case 413: return "PayloadTooLarge";
        case 429: return "TooManyRequests";
        case 503: return "ServiceUnavailable";
        default: return "InternalServerError";
    }
}

Json ErrorBody(const ApiError& e) {
    return {{"code", e.http}, {"status", StatusText(e.http)}, {"error", e.error}, {"errorCode", e.errorCode}, {"errorMessage", e.message}};
}

void Answer(httplib::Response& res, int http, const Json& body) {
    res.status = http;
    res.set_content(body.dump(), "application/json");
}

// --- reading the arguments -----------------------------------------------------------

const Json* Member(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

// Counts code points; false for text that is not UTF-8 or holds control characters.
bool PlainText(const std::string& s, size_t* codePoints) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        if (c < 0x20 || c == 0x7f) return false;
        i += len;
        ++n;
    }
    if (codePoints) *codePoints = n;
    return true;
}

std::string Text(const Json& j, const char* key, size_t minLen, size_t maxLen, bool required = true) {
    const Json* v = Member(j, key);
    if (!v) {
        if (required) throw BadParams(std::string(key) + ": required");
        return {};
    }
    if (!v->is_string()) throw BadParams(std::string(key) + ": expected a text");
    const std::string s = v->get<std::string>();
    size_t n = 0;
    if (!PlainText(s, &n)) throw BadParams(std::string(key) + ": expected plain UTF-8 text without control characters");
    if (n < minLen || n > maxLen)
        throw BadParams(std::string(key) + ": expected " + std::to_string(minLen) + " to " + std::to_string(maxLen) + " characters");
    return s;
}

int64_t Whole(const Json& j, const char* key, int64_t minV, int64_t maxV) {
    const Json* v = Member(j, key);
    if (!v) throw BadParams(std::string(key) + ": required");
    if (!v->is_number_integer()) throw BadParams(std::string(key) + ": expected a whole number");
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        throw BadParams(std::string(key) + ": out of range");
    const int64_t n = v->get<int64_t>();
    if (n < minV || n > maxV)
        throw BadParams(std::string(key) + ": " + std::to_string(n) + " is outside " + std::to_string(minV) + ".." + std::to_string(maxV));
    return n;
}

bool Flag(const Json& j, const char* key, bool dflt) {
    const Json* v = Member(j, key);
    if (!v) return dflt;
    if (!v->is_boolean()) throw BadParams(std::string(key) + ": expected true or false");
    return v->get<bool>();
}

constexpr int64_t kMaxCoins = 2000000000;  // balances stay well inside 32-bit whole numbers, as the client reads them

// --- per-request log context ----------------------------------------------------------

thread_local std::string tl_player;
thread_local std::chrono::steady_clock::time_point tl_start;
thread_local bool tl_started = false;

bool ValidName(const std::string& s) {
    if (s.size() < 3 || s.size() > 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

const char* kBoards[] = {"high_score", "top_stage"};

}  // namespace

Service::Service(Database& db, const GameRules& rules, std::string salt, const ServerOptions& options)
    : m_db(db), m_rules(rules), m_salt(std::move(salt)), m_options(options), m_ipLimiter(options.rateIp), m_playerLimiter(options.ratePlayer) {}

std::string Service::Hash(const std::string& text) const { return SaltedHash(m_salt, text); }

// --- routing ------------------------------------------------------------------------------

void Service::Install(httplib::Server& server) {
    server.set_payload_max_length(m_options.maxBody);
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        tl_start = std::chrono::steady_clock::now();
        tl_started = true;
        tl_player.clear();
        if (!m_ipLimiter.Allow(req.remote_addr)) {
            Answer(res, 429, ErrorBody({429, "APIRequestsLimitExceeded", 1199, "too many requests from this address; slow down"}));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Answers the library gives itself (unknown route, a body over the limit)
    // get the same error shape as ours.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413)
            Answer(res, 413, ErrorBody({413, "RequestTooLarge", 1413, "the request body is over the size limit"}));
        else if (res.status == 404)
            Answer(res, 404, ErrorBody({404, "NotFound", 1404, "no such route: " + req.path}));
        else
            Answer(res, res.status, ErrorBody({res.status, StatusText(res.status), res.status, "the request could not be served"}));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        double ms = 0;
        if (tl_started) ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tl_start).count();
        tl_started = false;
        // The route only: a query text could carry anything.
        LogRequest(req.method, req.path, tl_player, res.status, ms, req.remote_addr);
        tl_player.clear();
    });

    server.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        try {
            m_db.WithConn([](DbConn& c) { c.Query("SELECT 1"); });
            Answer(res, 200, {{"status", "ok"}});
        } catch (const std::exception&) {
            Answer(res, 503, {{"status", "database unavailable"}});
        }
    });

    Route(server, "/Client/LoginWithAndroidDeviceID", nullptr, [this](const std::string&, const Json& b) { return LoginWithDevice(b, "device"); });
    Route(server, "/Client/LoginWithCustomID", nullptr, [this](const std::string&, const Json& b) { return LoginWithDevice(b, "custom"); });
    Route(server, "/Client/LoginWithGoogleAccount", nullptr, [this](const std::string&, const Json& b) { return LoginWithGoogleAccount(b); });
    Route(server, "/Client/LinkGoogleAccount", "client", [this](const std::string& p, const Json& b) { return LinkGoogleAccount(p, b); });
    Route(server, "/Client/UpdateUserTitleDisplayName", "client", [this](const std::string& p, const Json& b) { return UpdateUserTitleDisplayName(p, b); });
    Route(server, "/Client/UpdateUserData", "client", [this](const std::string& p, const Json& b) { return UpdateUserData(p, b); });
    Route(server, "/Client/ExecuteCloudScript", "client", [this](const std::string& p, const Json& b) { return ExecuteCloudScript(p, b); });
    Route(server, "/Client/GetTime", "client", [this](const std::string&, const Json&) { return GetTime(); });
    Route(server, "/GameServices/Login", nullptr, [this](const std::string&, const Json& b) { return GameServicesLogin(b); });
    Route(server, "/GameServices/SubmitScore", "gs", [this](const std::string& a, const Json& b) { return SubmitScore(a, b); });
    Route(server, "/GameServices/GetLeaderboard", "gs", [this](const std::string& a, const Json& b) { return GetLeaderboard(a, b); });
    // The ad network's placements (server/Ads.h).
    auto ads = std::make_shared<AdsService>(m_db, m_options.assetsDir);
    Route(server, "/Ads/GetPlacement", "client", [ads](const std::string& p, const Json& b) { return ads->GetPlacement(p, b); });
    Route(server, "/Ads/ReportPlacement", "client", [ads](const std::string& p, const Json& b) { return ads->ReportPlacement(p, b); });
}

void Service::Route(httplib::Server& server, const std::string& path, const char* auth,
                    std::function<Json(const std::string&, const Json&)> handler) {
    server.Post(path, [this, auth, handler](const httplib::Request& req, httplib::Response& res) {
        try {
            std::string subject;
            if (auth) {
                subject = Authenticate(req, auth);
                tl_player = subject;
                if (!m_playerLimiter.Allow(subject))
                    throw ApiError{429, "APIRequestsLimitExceeded", 1199, "too many requests for this player; slow down"};
            }
            Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) throw BadParams("the request body must be a JSON object");
            Json data = handler(subject, body);
            Answer(res, 200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
        } catch (const ApiError& e) {
            Answer(res, e.http, ErrorBody(e));
        } catch (const DbError& e) {
            LogError(std::string("database: ") + e.what());
            Answer(res, 500, ErrorBody({500, "InternalServerError", 1123, "the request could not be carried out; nothing was changed"}));
        } catch (const std::exception& e) {
            LogError(std::string("request failed: ") + e.what());
            Answer(res, 500, ErrorBody({500, "InternalServerError", 1123, "the request could not be carried out; nothing was changed"}));
        }
    });
}

std::string Service::Authenticate(const httplib::Request& req, const char* kind) {
    const std::string ticket = req.get_header_value("X-Authorization");
    if (ticket.empty() || ticket.size() > 256) throw NotAuthenticated();
    std::string subject;
    m_db.WithConn([&](DbConn& c) {
        auto rows = c.Query("SELECT subject FROM sessions WHERE ticket_hash = ? AND kind = ? AND expires_at > ?",
                            {Hash(ticket), std::string(kind), NowSeconds()});
        if (!rows.empty()) subject = rows[0].Text(0);
    });
    if (subject.empty()) throw NotAuthenticated();
    return subject;
}

std::string Service::NewTicket(DbConn& c, const char* kind, const std::string& subject, int64_t lifeSeconds) {
    const int64_t now = NowSeconds();
    // The subject's own expired tickets go with each new one.
    c.Exec("DELETE FROM sessions WHERE subject = ? AND expires_at <= ?", {subject, now});
    const std::string ticket = RandomHex(32);
    c.Exec("INSERT INTO sessions (ticket_hash, kind, subject, expires_at) VALUES (?, ?, ?, ?)",
           {Hash(ticket), std::string(kind), subject, now + lifeSeconds});
    return ticket;
}

// --- sign-in ---------------------------------------------------------------------------------

std::string Service::CreatePlayer(DbConn& c, int64_t now) {
    const std::string id = [] {
        std::string h = RandomHex(8);
        std::transform(h.begin(), h.end(), h.begin(), [](char ch) { return static_cast<char>(std::toupper(ch)); });
        return h;
    }();
    c.Exec("INSERT INTO players (id, created_at, coins, level, exp) VALUES (?, ?, ?, 1, 1)", {id, now, m_rules.Config().StartingCoins});
    // The first projectile is every player's.
    c.Exec("INSERT INTO player_items (player_id, item_id, instance_id, granted_at) VALUES (?, 'PROJ_1', ?, ?)", {id, RandomHex(8), now});
    return id;
}

Json Service::LoginWithDevice(const Json& body, const char* kind) {
    const std::string title = Text(body, "TitleId", 1, 64);
    if (title != m_rules.Config().TitleId) throw ApiError{400, "InvalidTitleId", 1004, "TitleId: not a title of this server"};
    const char* idKey = std::string(kind) == "device" ? "AndroidDeviceId" : "CustomId";
    const std::string deviceId = Text(body, idKey, 1, 100);
    const bool create = Flag(body, "CreateAccount", false);
    Text(body, "OS", 0, 100, false);
    Text(body, "AndroidDevice", 0, 100, false);
    Json answer;
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        const std::string key = Hash(std::string(kind) + ":" + deviceId);
        auto rows = c.Query("SELECT player_id FROM logins WHERE kind = ? AND key_hash = ?", {std::string(kind), key});
        bool created = false;
        std::string player;
        if (!rows.empty()) player = rows[0].Text(0);
        else {
            if (!create) throw ApiError{404, "AccountNotFound", 1001, "no player signs in with this identifier; set CreateAccount to make one"};
            player = CreatePlayer(c, now);
            c.Exec("INSERT INTO logins (kind, key_hash, player_id, created_at) VALUES (?, ?, ?, ?)", {std::string(kind), key, player, now});
            created = true;
        }
        answer = LoginAnswer(c, player, created, body);
    });
    tl_player = answer["PlayFabId"].get<std::string>();
    return answer;
}

std::string Service::RedeemAuthCode(DbConn& c, const std::string& code, int64_t now) {
    auto rows = c.Query("SELECT account_id FROM auth_codes WHERE code_hash = ? AND used = 0 AND expires_at > ?", {Hash(code), now});
    if (rows.empty()) throw ApiError{400, "InvalidServerAuthCode", 1120, "ServerAuthCode: unknown, already used or expired"};
    // One use only, even when two requests race with the same code.
    if (c.Exec("UPDATE auth_codes SET used = 1 WHERE code_hash = ? AND used = 0", {Hash(code)}) != 1)
        throw ApiError{400, "InvalidServerAuthCode", 1120, "ServerAuthCode: unknown, already used or expired"};
    c.Exec("DELETE FROM auth_codes WHERE expires_at <= ?", {now});
    return rows[0].Text(0);
}

Json Service::LoginWithGoogleAccount(const Json& body) {
    const std::string title = Text(body, "TitleId", 1, 64);
    if (title != m_rules.Config().TitleId) throw ApiError{400, "InvalidTitleId", 1004, "TitleId: not a title of this server"};
    const std::string code = Text(body, "ServerAuthCode", 1, 256);
    const bool create = Flag(body, "CreateAccount", false);
    Json answer;
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        const std::string account = RedeemAuthCode(c, code, now);
        const std::string key = Hash("google:" + account);
        auto rows = c.Query("SELECT player_id FROM logins WHERE kind = 'google' AND key_hash = ?", {key});
        bool created = false;
        std::string player;
        if (!rows.empty()) player = rows[0].Text(0);
        else {
            if (!create) throw ApiError{404, "AccountNotFound", 1001, "no player is linked to this game-services account; set CreateAccount to make one"};
            player = CreatePlayer(c, now);
            c.Exec("INSERT INTO logins (kind, key_hash, player_id, created_at, account_id) VALUES ('google', ?, ?, ?, ?)",
                   {key, player, now, account});
            created = true;
        }
        // Logins made before the account was kept with them learn it now.
        if (!created) c.Exec("UPDATE logins SET account_id = ? WHERE kind = 'google' AND key_hash = ? AND account_id IS NULL", {account, key});
        answer = LoginAnswer(c, player, created, body);
    });
    tl_player = answer["PlayFabId"].get<std::string>();
    return answer;
}

Json Service::LinkGoogleAccount(const std::string& playerId, const Json& body) {
    const std::string code = Text(body, "ServerAuthCode", 1, 256);
    const bool force = Flag(body, "ForceLink", false);
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        c.LockPlayer(playerId);
        const std::string account = RedeemAuthCode(c, code, now);
        const std::string key = Hash("google:" + account);
        auto owner = c.Query("SELECT player_id FROM logins WHERE kind = 'google' AND key_hash = ?", {key});
        if (!owner.empty() && owner[0].Text(0) == playerId) return;  // already this player's
        auto mine = c.Query("SELECT key_hash FROM logins WHERE kind = 'google' AND player_id = ?", {playerId});
        if (!mine.empty()) throw ApiError{409, "AccountAlreadyLinked", 1011, "this player is already linked to another game-services account"};
        if (!owner.empty()) {
            if (!force) throw ApiError{409, "LinkedAccountAlreadyClaimed", 1012, "this game-services account is linked to another player"};
            c.Exec("DELETE FROM logins WHERE kind = 'google' AND key_hash = ?", {key});
        }
        c.Exec("INSERT INTO logins (kind, key_hash, player_id, created_at, account_id) VALUES ('google', ?, ?, ?, ?)",
               {key, playerId, now, account});
        PostConfirmedBests(c, playerId);
    });
    return Json::object();
}

Json Service::LoginAnswer(DbConn& c, const std::string& playerId, bool created, const Json& body) {
    const std::string ticket = NewTicket(c, "client", playerId, m_rules.Config().SessionMinutes * 60);
    Json answer = {{"PlayFabId", playerId}, {"SessionTicket", ticket}, {"NewlyCreated", created}, {"LastLoginTime", FormatIso(NowMs())}};
    if (const Json* params = Member(body, "InfoRequestParameters")) {
        if (!params->is_object()) throw BadParams("InfoRequestParameters: expected an object");
        answer["InfoResultPayload"] = Payload(c, playerId, *params);
    }
    return answer;
}

Json Service::Payload(DbConn& c, const std::string& playerId, const Json& params) {
    Json out = Json::object();
    auto rows = c.Query("SELECT display_name, coins, level, exp, last_rewarded_time, exp_booster_infos, data_version, readonly_version FROM players WHERE id = ?",
                        {playerId});
    if (rows.empty()) throw ApiError{404, "AccountNotFound", 1001, "the player no longer exists"};
    const DbRow& p = rows[0];
    if (Flag(params, "GetPlayerProfile", false))
        out["PlayerProfile"] = {{"PlayerId", playerId}, {"TitleId", m_rules.Config().TitleId}, {"DisplayName", p.Text(0)}};
    if (Flag(params, "GetTitleData", false)) {
        Json data = Json::object();
        const Json* keys = Member(params, "TitleDataKeys");
        if (keys && !keys->is_array()) throw BadParams("InfoRequestParameters.TitleDataKeys: expected an array of texts");
        bool wanted = !keys;
        if (keys)
            for (const auto& k : *keys) {
                if (!k.is_string()) throw BadParams("InfoRequestParameters.TitleDataKeys: expected an array of texts");
                wanted = wanted || k.get<std::string>() == "min_app_version";
            }
        if (wanted) data["min_app_version"] = m_rules.Config().MinAppVersion;
        out["TitleData"] = data;
    }
    if (Flag(params, "GetUserData", false)) {
        Json data = Json::object();
        for (const auto& r : c.Query("SELECT key, value, updated_at FROM user_data WHERE player_id = ? ORDER BY key", {playerId}))
            data[r.Text(0)] = {{"Value", r.Text(1)}, {"LastUpdated", FormatIso(r.Int(2) * 1000)}, {"Permission", "Private"}};
        out["UserData"] = data;
        out["UserDataVersion"] = p.Int(6);
    }
    if (Flag(params, "GetUserInventory", false)) {
        Json inv = Json::array();
        for (const auto& r : c.Query("SELECT item_id, instance_id, granted_at FROM player_items WHERE player_id = ? ORDER BY granted_at, item_id", {playerId}))
            inv.push_back({{"ItemId", r.Text(0)}, {"ItemInstanceId", r.Text(1)}, {"ItemClass", "Projectile"}, {"CatalogVersion", "main"},
                           {"PurchaseDate", FormatIso(r.Int(2) * 1000)}});
        out["UserInventory"] = inv;
    }
    if (Flag(params, "GetUserReadOnlyData", false)) {
        Json data = Json::object();
        auto put = [&](const char* key, const std::string& value) { data[key] = {{"Value", value}, {"Permission", "Private"}}; };
        put("user_level", std::to_string(p.Int(2)));
        put("user_exp", std::to_string(p.Int(3)));
        if (!p.Text(4).empty()) put("last_rewarded_time", p.Text(4));
        if (!p.Text(5).empty()) put("exp_booster_infos", p.Text(5));
        Json ch = Json::array();
        for (const auto& r : c.Query("SELECT challenge_id, cleared_lv FROM player_challenges WHERE player_id = ? ORDER BY challenge_id", {playerId}))
            ch.push_back({{"id", r.Text(0)}, {"clearedLv", r.Int(1)}});
        if (!ch.empty()) put("user_ch_infos", ch.dump());
        out["UserReadOnlyData"] = data;
        out["UserReadOnlyDataVersion"] = p.Int(7);
    }
    if (Flag(params, "GetUserVirtualCurrency", false)) out["UserVirtualCurrency"] = {{"CO", p.Int(1)}};
    return out;
}

Json Service::UpdateUserTitleDisplayName(const std::string& playerId, const Json& body) {
    const std::string name = Text(body, "DisplayName", 3, 25);
    m_db.Transaction([&](DbConn& c) { c.Exec("UPDATE players SET display_name = ? WHERE id = ?", {name, playerId}); });
    return {{"DisplayName", name}};
}

Json Service::UpdateUserData(const std::string& playerId, const Json& body) {
    const Json* data = Member(body, "Data");
    if (!data || !data->is_object() || data->empty() || data->size() > 10) throw BadParams("Data: expected an object of 1 to 10 keys");
    if (Member(body, "KeysToRemove")) throw BadParams("KeysToRemove: these keys cannot be removed");
    std::vector<std::pair<std::string, std::string>> writes;
    for (auto it = data->begin(); it != data->end(); ++it) {
        const std::string& key = it.key();
        if (!it->is_string()) throw BadParams("Data." + key + ": expected a text");
        const std::string v = it->get<std::string>();
        if (key == "tutorial_flag" || key == "user_event_flag") {
            const int64_t top = key == "tutorial_flag" ? 15 : 1;  // the bit sets' whole range
            bool digits = !v.empty() && v.size() <= 3 && std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
            if (!digits || std::stoll(v) > top) throw BadParams("Data." + key + ": expected a decimal whole number from 0 to " + std::to_string(top));
        } else if (key == "user_cur_equip_proj_id") {
            if (!m_rules.IsItem(v)) throw BadParams("Data.user_cur_equip_proj_id: " + v.substr(0, 64) + " is not a projectile item");
        } else {
            throw BadParams("Data." + key.substr(0, 64) + ": not a key the client writes");
        }
        writes.emplace_back(key, v);
    }
    int64_t version = 0;
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        c.LockPlayer(playerId);
        for (const auto& [key, v] : writes) {
            if (key == "user_cur_equip_proj_id" &&
                c.Query("SELECT 1 FROM player_items WHERE player_id = ? AND item_id = ?", {playerId, v}).empty())
                throw BadParams("Data.user_cur_equip_proj_id: the player does not own " + v);
            c.Exec("INSERT INTO user_data (player_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
                   {playerId, key, v, now});
        }
        c.Exec("UPDATE players SET data_version = data_version + 1 WHERE id = ?", {playerId});
        auto rows = c.Query("SELECT data_version FROM players WHERE id = ?", {playerId});
        version = rows.empty() ? 0 : rows[0].Int(0);
    });
    return {{"DataVersion", version}};
}

Json Service::GetTime() { return {{"Time", FormatIso(NowMs())}}; }

// --- cloud functions --------------------------------------------------------------------------

Json Service::ExecuteCloudScript(const std::string& playerId, const Json& body) {
    const std::string name = Text(body, "FunctionName", 1, 64);
    const Json* argsPtr = Member(body, "FunctionParameter");
    const Json args = argsPtr ? *argsPtr : Json::object();
    if (!args.is_object()) throw BadParams("FunctionParameter: expected an object");
    const auto start = std::chrono::steady_clock::now();
    Json result;
    std::function<Json(DbConn&)> run;
    if (name == "startGame") run = [&](DbConn& c) { return StartGame(c, playerId, args); };
    else if (name == "AddCoin") run = [&](DbConn& c) { return AddCoin(c, playerId, args); };
    else if (name == "gameResultProc") run = [&](DbConn& c) { return GameResultProc(c, playerId, args); };
    else if (name == "gameResultProc_challenge") run = [&](DbConn& c) { return GameResultProcChallenge(c, playerId, args); };
    else if (name == "unlockProjectileItem_v2") run = [&](DbConn& c) { return UnlockProjectileItem(c, playerId, args, false); };
    else if (name == "unlockProjectileItem1000") run = [&](DbConn& c) { return UnlockProjectileItem(c, playerId, args, true); };
    else if (name == "takeTimeReward") run = [&](DbConn& c) { return TakeTimeReward(c, playerId, args); };
    else throw ApiError{400, "CloudScriptNotFound", 1340, "FunctionName: no cloud function is called " + name};
    // One transaction per call: the player's row is locked first, so two calls
    // of one player run one after the other and neither loses the other's change.
    m_db.Transaction([&](DbConn& c) {
        c.LockPlayer(playerId);
        result = run(c);
    });
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {{"FunctionName", name}, {"Revision", 1}, {"FunctionResult", result}, {"Logs", Json::array()}, {"ExecutionTimeSeconds", secs},
            {"ProcessorTimeSeconds", secs}, {"MemoryConsumedBytes", 0}, {"APIRequestsIssued", 0}, {"HttpRequestsIssued", 0}};
}

namespace {

struct PlayerRow {
    int64_t coins, level, exp, lastRewardAt, reviewPaid, videoCredit, lastVideoAt, lastChallengeCoinAt;
    bool rewarded;
    std::string boosters;
};

PlayerRow ReadPlayer(DbConn& c, const std::string& id) {
    auto rows = c.Query(
        "SELECT coins, level, exp, last_reward_at, review_reward_paid, video_credit, last_video_at, last_challenge_coin_at, exp_booster_infos "
        "FROM players WHERE id = ?",
        {id});
    if (rows.empty()) throw ApiError{404, "AccountNotFound", 1001, "the player no longer exists"};
    const DbRow& r = rows[0];
    return {r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6), r.Int(7), !r.IsNull(3), r.Text(8)};
}

// The sum of the boosters running at `now` as the server holds them.
double BoosterRatio(const std::string& boosters, int64_t now) {
    if (boosters.empty()) return 0;
    Json j = Json::parse(boosters, nullptr, false);
    if (!j.is_array()) return 0;
    double sum = 0;
    for (const auto& b : j) {
        if (!b.is_object() || !b.contains("utcEndDate") || !b["utcEndDate"].is_string() || !b.contains("incExpRatio") || !b["incExpRatio"].is_number())
            continue;
        auto end = ParseAnyTime(b["utcEndDate"].get<std::string>());
        if (end && *end > now) sum += b["incExpRatio"].get<double>();
    }
    return std::clamp(sum, 0.0, 10.0);
}

std::set<std::string> OwnedItems(DbConn& c, const std::string& id) {
    std::set<std::string> owned;
    for (const auto& r : c.Query("SELECT item_id FROM player_items WHERE player_id = ?", {id})) owned.insert(r.Text(0));
    return owned;
}

void Grant(DbConn& c, const std::string& id, const std::string& item, int64_t now) {
    c.Exec("INSERT INTO player_items (player_id, item_id, instance_id, granted_at) VALUES (?, ?, ?, ?)", {id, item, RandomHex(8), now});
}

// The booster ratio the client reports is checked for its form only: the
// server's own boosters decide.
void CheckRatio(const Json& args) {
    const Json* r = Member(args, "addExpRatio");
    if (r && (!r->is_number() || !std::isfinite(r->get<double>()) || r->get<double>() < 0 || r->get<double>() > 100))
        throw BadParams("addExpRatio: expected a number from 0 to 100");
}

}  // namespace

Json Service::StartGame(DbConn& c, const std::string& playerId, const Json& args) {
    const int mode = static_cast<int>(Whole(args, "mode", 0, 1));
    std::string chId;
    int64_t set = 0;
    if (mode == 1) {
        chId = Text(args, "challengeId", 1, 64);
        const ChallengeInfo* ch = m_rules.FindChallenge(chId);
        if (!ch) throw BadParams("challengeId: " + chId + " is not a challenge of this title");
        set = Whole(args, "set", 0, std::max<int64_t>(static_cast<int64_t>(ch->sets.size()) - 1, 0));
        // The next set, or one cleared before.
        auto prog = c.Query("SELECT cleared_lv FROM player_challenges WHERE player_id = ? AND challenge_id = ?", {playerId, chId});
        const int64_t stored = prog.empty() ? 0 : prog[0].Int(0);
        if (set > stored / 5)
            throw Refused("startGame: set " + std::to_string(set + 1) + " of " + chId + " is past the stage sets this player has reached");
    }
    const GameRecord g = OpenGame(c, playerId, mode, chId, set, NowMs());
    return {{"gameId", g.id}, {"seed", g.seed}};
}

GameRecord Service::TakeGame(DbConn& c, const std::string& playerId, const Json& args, int mode, const std::string& function) {
    const std::string id = Text(args, "gameId", 0, 64, false);
    if (id.empty()) throw Refused(function + ": gameId: required; a result names the game that startGame opened");
    auto g = FindGame(c, playerId, id, NowMs());
    if (!g || g->mode != mode)
        throw BadParams("gameId: " + id.substr(0, 64) + " is not a " + (mode == 1 ? "challenge" : "classic") + " game of this player");
    if (g->reported) throw ApiError{409, "GameAlreadyReported", 1410, "gameId: the result of this game was taken already"};
    return *g;
}

double Service::GameSeconds(const GameRecord& game) const {
    return static_cast<double>(game.windowMs) / 1000.0 * static_cast<double>(m_rules.Config().MaxGameClockRate);
}

void Service::Confirm(DbConn& c, const GameRecord& game, const ClaimedResult& claim) const {
    if (m_confirm) m_confirm(c, game, claim);
}

namespace {
std::string SecondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}
}  // namespace

Json Service::AddCoin(DbConn& c, const std::string& playerId, const Json& args) {
    const int64_t coin = Whole(args, "coin", 0, kMaxCoins);
    const TitleConfig& cfg = m_rules.Config();
    PlayerRow p = ReadPlayer(c, playerId);
    if (p.coins + coin > kMaxCoins) throw Refused("AddCoin: the balance would pass the highest balance a player may hold");
    // The gold of a challenge game that ended inside a stage set is that
    // game's report: it names the game, and the stages its time allows bound it.
    if (Member(args, "gameId")) {
        const GameRecord g = TakeGame(c, playerId, args, 1, "AddCoin");
        const ChallengeInfo* ch = m_rules.FindChallenge(g.challengeId);
        const int64_t from = g.startSet * 5 + 1;
        const double seconds = GameSeconds(g);
        const int64_t played = ch ? GameRules::ChallengeStagesWithin(*ch, from, seconds) + 1 : 1;
        const int64_t bound =
            std::min({m_rules.UnfinishedChallengeCoinBound(), played + GameRules::kReplays, m_rules.CoinsWithin(seconds, 1)});
        if (coin > bound)
            throw Refused("AddCoin: " + std::to_string(coin) + " coins is more than a challenge game of " + SecondsText(seconds) +
                          " s can take (" + std::to_string(bound) + ")");
        ClaimedResult claim{"AddCoin", coin, {}, -1, -1, 0, "", &args};
        Confirm(c, g, claim);
        MarkReported(c, g.id, NowMs());
        // The end of a challenge game leads to the result screen and its video offer.
        c.Exec("UPDATE players SET coins = coins + ?, video_credit = video_credit + 1 WHERE id = ?", {coin, playerId});
        return {{"coin", p.coins + coin}};
    }
    // Outside a game the game gives coins in two ways only: the video after a
    // reported game (one per game) and the review reward once.
    if (coin == cfg.VideoAdsRewardAmount && p.videoCredit > 0)
        c.Exec("UPDATE players SET coins = coins + ?, video_credit = video_credit - 1, last_video_at = ? WHERE id = ?", {coin, NowSeconds(), playerId});
    else if (coin == cfg.ReviewRewardAmount && !p.reviewPaid)
        c.Exec("UPDATE players SET coins = coins + ?, review_reward_paid = 1 WHERE id = ?", {coin, playerId});
    else if (coin != 0)
        throw Refused("AddCoin: " + std::to_string(coin) + " coins is not an amount the game gives now" +
                      (coin == cfg.VideoAdsRewardAmount ? " (one video reward per reported game)" : ""));
    return {{"coin", p.coins + coin}};
}

Json Service::GameResultProc(DbConn& c, const std::string& playerId, const Json& args) {
    const int64_t coin = Whole(args, "coin", 0, kMaxCoins);
    const Json* bosses = Member(args, "bossIds");
    if (!bosses || !bosses->is_array() || bosses->size() > 10000) throw BadParams("bossIds: expected an array of at most 10000 boss ids");
    std::vector<std::string> ids;
    for (size_t i = 0; i < bosses->size(); ++i) {
        const Json& b = (*bosses)[i];
        if (!b.is_string()) throw BadParams("bossIds[" + std::to_string(i) + "]: expected a text");
        if (!m_rules.IsClassicBoss(b.get<std::string>()))
            throw BadParams("bossIds[" + std::to_string(i) + "]: " + b.get<std::string>().substr(0, 64) + " is not a boss of the classic game");
        ids.push_back(b.get<std::string>());
    }
    CheckRatio(args);
    const int64_t score = Member(args, "score") ? Whole(args, "score", 0, INT32_MAX) : -1;
    const int64_t stage = Member(args, "stage") ? Whole(args, "stage", 0, INT32_MAX) : -1;
    const GameRecord g = TakeGame(c, playerId, args, 0, "gameResultProc");

    // The game's time bounds what it can have cleared and taken.
    const auto n = static_cast<int64_t>(ids.size());
    const double seconds = GameSeconds(g);
    const int64_t cleared = GameRules::ClassicStagesWithin(seconds);
    if (n > cleared / 6)
        throw Refused("gameResultProc: " + std::to_string(n) + " bosses is more than a game of " + SecondsText(seconds) + " s can clear (" +
                      std::to_string(cleared / 6) + ")");
    // With n bosses cleared the game ended before stage 6(n + 1).
    if (stage >= 0 && (stage > cleared + 1 || stage > 6 * n + 6 || (stage - 1) / 6 < n))
        throw Refused("gameResultProc: stage " + std::to_string(stage) + " does not go with " + std::to_string(n) +
                      " bosses cleared in a game of " + SecondsText(seconds) + " s");
    const int64_t reached = std::min(6 * n + 5, cleared + 1);
    const int64_t bound = std::min(m_rules.ClassicStageCoins(reached), m_rules.CoinsWithin(seconds, 0));
    if (coin > bound)
        throw Refused("gameResultProc: " + std::to_string(coin) + " coins is more than a game that cleared " + std::to_string(n) +
                      " bosses in " + SecondsText(seconds) + " s can take (" + std::to_string(bound) + ")");
    if (score >= 0 && score > m_rules.ClassicScoreBound(stage >= 0 ? stage : reached))
        throw Refused("gameResultProc: a score of " + std::to_string(score) + " is more than that game can make");
    const int64_t now = NowSeconds();
    PlayerRow p = ReadPlayer(c, playerId);
    if (p.coins + coin > kMaxCoins) throw Refused("gameResultProc: the balance would pass the highest balance a player may hold");
    ClaimedResult claim{"gameResultProc", coin, ids, score, stage, 0, "", &args};
    Confirm(c, g, claim);

    const double ratio = BoosterRatio(p.boosters, now);
    std::set<std::string> owned = OwnedItems(c, playerId);
    Json newItems = Json::array();
    for (const auto& id : ids) {
        GameRules::AddExp(p.level, p.exp, m_rules.BossClearGain(p.level, ratio));
        std::string item;
        if (m_rules.BossReward(id, &item) && !item.empty() && !owned.count(item)) {
            Grant(c, playerId, item, now);
            owned.insert(item);
            newItems.push_back(item);
        }
    }
    MarkReported(c, g.id, NowMs());
    c.Exec("UPDATE players SET coins = coins + ?, level = ?, exp = ?, video_credit = video_credit + 1, readonly_version = readonly_version + 1, "
           "best_score = CASE WHEN best_score < ? THEN ? ELSE best_score END, best_stage = CASE WHEN best_stage < ? THEN ? ELSE best_stage END "
           "WHERE id = ?",
           {coin, p.level, p.exp, score, score, stage, stage, playerId});
    PostConfirmedBests(c, playerId);
    return {{"coin", p.coins + coin}, {"level", p.level}, {"curExp", p.exp}, {"newItems", newItems}};
}

Json Service::GameResultProcChallenge(DbConn& c, const std::string& playerId, const Json& args) {
    const std::string chId = Text(args, "challengeId", 1, 64);
    const ChallengeInfo* ch = m_rules.FindChallenge(chId);
    if (!ch) throw BadParams("challengeId: " + chId + " is not a challenge of this title");
    const int64_t stages = static_cast<int64_t>(ch->sets.size()) * 5;
    const int64_t coin = Whole(args, "coin", 0, kMaxCoins);
    const int64_t level = Whole(args, "clearedStageLv", 1, std::max<int64_t>(stages, 1));
    const std::string bossId = Text(args, "clearedBossId", 0, 64, false);
    CheckRatio(args);
    if (GameRules::StageTypeAt(*ch, level) != 2)
        throw BadParams("clearedStageLv: stage " + std::to_string(level) + " of " + chId + " is not a boss stage, so it ends no set");
    const auto& set = ch->sets[static_cast<size_t>((level - 1) / 5)];
    const std::string expectedBoss = set.empty() ? std::string() : set.back().bossTemplateKey;
    if (bossId != expectedBoss) throw BadParams("clearedBossId: the last boss of that stage set is " + expectedBoss + ", not " + bossId);

    const GameRecord g = TakeGame(c, playerId, args, 1, "gameResultProc_challenge");
    if (g.challengeId != chId) throw BadParams("challengeId: the game " + g.id + " is a game of " + g.challengeId + ", not of " + chId);
    const int64_t now = NowSeconds();
    PlayerRow p = ReadPlayer(c, playerId);
    auto prog = c.Query("SELECT cleared_lv FROM player_challenges WHERE player_id = ? AND challenge_id = ?", {playerId, chId});
    const int64_t stored = prog.empty() ? 0 : prog[0].Int(0);
    // The game began at the first stage of its set and ran on through sets
    // without a boss stage: the first boss stage from there ends it.
    const int64_t from = g.startSet * 5 + 1;
    if (level < from)
        throw BadParams("clearedStageLv: stage " + std::to_string(level) + " is before the set this game began at");
    for (int64_t l = from; l < level; ++l)
        if (GameRules::StageTypeAt(*ch, l) == 2)
            throw Refused("gameResultProc_challenge: stage " + std::to_string(level) + " of " + chId + " is past the boss stage that ends this game");
    const double seconds = GameSeconds(g);
    if (GameRules::ChallengeStagesWithin(*ch, from, seconds) < level - from + 1)
        throw Refused("gameResultProc_challenge: stages " + std::to_string(from) + " to " + std::to_string(level) +
                      " cannot be cleared in a game of " + SecondsText(seconds) + " s");
    const int64_t bound = std::min(GameRules::ChallengeCoinBound(from, level), m_rules.CoinsWithin(seconds, 1));
    if (coin > bound)
        throw Refused("gameResultProc_challenge: " + std::to_string(coin) + " coins is more than stages " + std::to_string(from) + " to " +
                      std::to_string(level) + " can give (" + std::to_string(bound) + ")");
    if (p.coins + coin > kMaxCoins) throw Refused("gameResultProc_challenge: the balance would pass the highest balance a player may hold");
    ClaimedResult claim{"gameResultProc_challenge", coin, {}, -1, -1, level, bossId, &args};
    Confirm(c, g, claim);
    MarkReported(c, g.id, NowMs());

    GameRules::AddExp(p.level, p.exp, m_rules.BossClearGain(p.level, BoosterRatio(p.boosters, now)));
    Json newItems = Json::array();
    std::string item;
    if (m_rules.BossReward(bossId, &item) && !item.empty() && !OwnedItems(c, playerId).count(item)) {
        Grant(c, playerId, item, now);
        newItems.push_back(item);
    }
    if (level > stored)
        c.Exec("INSERT INTO player_challenges (player_id, challenge_id, cleared_lv) VALUES (?, ?, ?) "
               "ON CONFLICT (player_id, challenge_id) DO UPDATE SET cleared_lv = excluded.cleared_lv",
               {playerId, chId, level});
    c.Exec("UPDATE players SET coins = coins + ?, level = ?, exp = ?, readonly_version = readonly_version + 1 WHERE id = ?",
           {coin, p.level, p.exp, playerId});
    return {{"coin", p.coins + coin}, {"level", p.level}, {"curExp", p.exp}, {"newItems", newItems}};
}

Json Service::UnlockProjectileItem(DbConn& c, const std::string& playerId, const Json& args, bool secondPage) {
    const std::string item = Text(args, "itemId", 1, 64);
    const int64_t price = secondPage ? m_rules.Config().ItemRandomUnlockPrice1000 : m_rules.Config().ItemRandomUnlockPrice;
    const bool onPage = secondPage ? m_rules.OnSecondUnlockPage(item) : m_rules.OnFirstUnlockPage(item);
    PlayerRow p = ReadPlayer(c, playerId);
    if (!onPage)
        return {{"result", "FAILURE"}, {"coin", p.coins},
                {"message", item + " is not an item of the " + (secondPage ? "second" : "first") + " unlock page"}};
    if (OwnedItems(c, playerId).count(item)) return {{"result", "ALREADY_OWNED"}, {"coin", p.coins}};
    if (p.coins < price) return {{"result", "NOT_ENOUGHT_COIN"}, {"coin", p.coins}};
    const int64_t now = NowSeconds();
    Grant(c, playerId, item, now);
    c.Exec("UPDATE players SET coins = coins - ? WHERE id = ?", {price, playerId});
    return {{"result", "SUCCESS"}, {"itemId", item}, {"coin", p.coins - price}};
}

Json Service::TakeTimeReward(DbConn& c, const std::string& playerId, const Json& args) {
    const std::string time = Text(args, "time", 19, 19);
    if (!ParseGameTime(time)) throw BadParams("time: expected a UTC time as MM/dd/yyyy HH:mm:ss");
    Whole(args, "coin", 0, kMaxCoins);  // the configured amount is paid, whatever the client asks
    const TitleConfig& cfg = m_rules.Config();
    const int64_t now = NowSeconds();
    PlayerRow p = ReadPlayer(c, playerId);
    const int64_t due = p.lastRewardAt + cfg.TimeRewardTurm * 60;
    if (p.rewarded && now < due) throw Refused("takeTimeReward: the next time reward is due at " + FormatGameTime(due) + " UTC");
    if (p.coins + cfg.TimeRewardAmount > kMaxCoins) throw Refused("takeTimeReward: the balance would pass the highest balance a player may hold");
    const std::string text = FormatGameTime(now);
    c.Exec("UPDATE players SET coins = coins + ?, last_reward_at = ?, last_rewarded_time = ?, readonly_version = readonly_version + 1 WHERE id = ?",
           {cfg.TimeRewardAmount, now, text, playerId});
    return {{"coin", p.coins + cfg.TimeRewardAmount}, {"time", text}};
}

// --- game services ------------------------------------------------------------------------------

Json Service::GameServicesLogin(const Json& body) {
    const std::string name = Text(body, "Name", 3, 32);
    if (!ValidName(name)) throw BadParams("Name: expected 3 to 32 letters, digits, '_', '-' or '.'");
    const std::string secret = Text(body, "Secret", 8, 256);
    const bool create = Flag(body, "CreateAccount", false);
    std::string display = Text(body, "DisplayName", 3, 25, false);
    const int iterations = m_rules.Config().SecretHashIterations;

    // The account is read (and the secret checked) outside the write
    // transaction: the hash is slow on purpose.
    std::string accountId, salt, stored, storedDisplay;
    int storedIterations = iterations;
    m_db.WithConn([&](DbConn& c) {
        auto rows = c.Query("SELECT id, salt, secret_hash, display_name, iterations FROM gs_accounts WHERE name = ?", {name});
        if (!rows.empty()) {
            accountId = rows[0].Text(0);
            salt = rows[0].Text(1);
            stored = rows[0].Text(2);
            storedDisplay = rows[0].Text(3);
            storedIterations = static_cast<int>(rows[0].Int(4));
        }
    });
    const ApiError wrong{401, "InvalidUsernameOrPassword", 1142, "the name or the secret is wrong"};
    if (accountId.empty()) {
        if (!create) {
            SecretHash("unknown-account", secret, iterations);  // same time as a wrong secret
            throw wrong;
        }
        salt = RandomHex(16);
        stored = SecretHash(salt, secret, iterations);
        storedDisplay = display.empty() ? name : display;
        accountId = RandomHex(8);
        bool taken = false;
        m_db.Transaction([&](DbConn& c) {
            taken = false;
            if (!c.Query("SELECT id FROM gs_accounts WHERE name = ?", {name}).empty()) {
                taken = true;
                return;
            }
            c.Exec("INSERT INTO gs_accounts (id, name, display_name, salt, secret_hash, iterations, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {accountId, name, storedDisplay, salt, stored, int64_t(iterations), NowSeconds()});
        });
        if (taken) throw ApiError{409, "NameNotAvailable", 1009, "Name: that account name is taken"};
    } else if (!SameText(SecretHash(salt, secret, storedIterations), stored)) {
        throw wrong;
    }
    Json answer;
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        const std::string code = RandomHex(24);
        c.Exec("INSERT INTO auth_codes (code_hash, account_id, expires_at) VALUES (?, ?, ?)", {Hash(code), accountId, now + m_rules.Config().AuthCodeSeconds});
        const std::string ticket = NewTicket(c, "gs", accountId, m_rules.Config().SessionMinutes * 60);
        answer = {{"PlayerId", accountId}, {"DisplayName", storedDisplay}, {"ServerAuthCode", code}, {"SessionTicket", ticket}};
    });
    tl_player = "gs:" + accountId;
    return answer;
}

namespace {
std::string Board(const Json& body) {
    const std::string b = Text(body, "Leaderboard", 1, 32);
    for (const char* known : kBoards)
        if (b == known) return b;
    throw BadParams("Leaderboard: expected \"high_score\" or \"top_stage\"");
}
}  // namespace

namespace {
// Keeps the better of the stored and the new value; an equal one keeps its
// earlier time, so ties are ordered by who reached the value first. Answers
// whether the value improved the board.
bool KeepBest(DbConn& c, const std::string& board, const std::string& accountId, int64_t value) {
    auto before = c.Query("SELECT value FROM leaderboard_entries WHERE board = ? AND account_id = ?", {board, accountId});
    c.Exec("INSERT INTO leaderboard_entries (board, account_id, value, achieved_at) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (board, account_id) DO UPDATE SET value = excluded.value, achieved_at = excluded.achieved_at "
           "WHERE excluded.value > leaderboard_entries.value",
           {board, accountId, value, NowMs()});
    return before.empty() || value > before[0].Int(0);
}
}  // namespace

void Service::PostConfirmedBests(DbConn& c, const std::string& playerId) {
    auto rows = c.Query(
        "SELECT l.account_id, p.best_score, p.best_stage FROM logins l JOIN players p ON p.id = l.player_id "
        "WHERE l.player_id = ? AND l.kind = 'google' AND l.account_id IS NOT NULL",
        {playerId});
    for (const auto& r : rows) {
        KeepBest(c, "high_score", r.Text(0), r.Int(1));
        KeepBest(c, "top_stage", r.Text(0), r.Int(2));
    }
}

Json Service::SubmitScore(const std::string& accountId, const Json& body) {
    const std::string board = Board(body);
    const int64_t value = Whole(body, "Value", 0, INT32_MAX);
    tl_player = "gs:" + accountId;
    Json answer;
    m_db.Transaction([&](DbConn& c) {
        // A board takes no more than the results of the account's player
        // confirmed: the server posts those itself as it takes them.
        auto rows = c.Query(
            "SELECT p.best_score, p.best_stage FROM logins l JOIN players p ON p.id = l.player_id "
            "WHERE l.kind = 'google' AND l.account_id = ?",
            {accountId});
        const int64_t confirmed = rows.empty() ? 0 : rows[0].Int(board == "high_score" ? 0 : 1);
        if (value > confirmed)
            throw ApiError{400, "ValueNotConfirmed", 1402,
                           "Value: " + std::to_string(value) + " is above the best a game result confirmed for this account (" +
                               std::to_string(confirmed) + ")"};
        const bool improved = KeepBest(c, board, accountId, value);
        auto best = c.Query("SELECT value FROM leaderboard_entries WHERE board = ? AND account_id = ?", {board, accountId});
        answer = {{"Leaderboard", board}, {"Value", best.empty() ? value : best[0].Int(0)}, {"Improved", improved}};
    });
    return answer;
}

Json Service::GetLeaderboard(const std::string& accountId, const Json& body) {
    const std::string board = Board(body);
    tl_player = "gs:" + accountId;
    const int64_t start = Member(body, "StartPosition") ? Whole(body, "StartPosition", 0, 1000000) : 0;
    const int64_t count = Member(body, "MaxResultsCount") ? Whole(body, "MaxResultsCount", 1, 100) : 10;
    Json list = Json::array();
    Json own;  // null while the caller has no value on the board
    m_db.WithConn([&](DbConn& c) {
        auto rows = c.Query(
            "SELECT e.account_id, a.display_name, e.value FROM leaderboard_entries e JOIN gs_accounts a ON a.id = e.account_id "
            "WHERE e.board = ? ORDER BY e.value DESC, e.achieved_at ASC, e.account_id ASC LIMIT ? OFFSET ?",
            {board, count, start});
        int64_t pos = start;
        for (const auto& r : rows) list.push_back({{"Position", pos++}, {"PlayerId", r.Text(0)}, {"DisplayName", r.Text(1)}, {"StatValue", r.Int(2)}});
        // The caller's own row: its place is the number of rows ahead of it in the same order.
        auto mine = c.Query(
            "SELECT e.value, e.achieved_at, a.display_name FROM leaderboard_entries e JOIN gs_accounts a ON a.id = e.account_id "
            "WHERE e.board = ? AND e.account_id = ?",
            {board, accountId});
        if (!mine.empty()) {
            const int64_t value = mine[0].Int(0), at = mine[0].Int(1);
            auto ahead = c.Query(
                "SELECT COUNT(*) FROM leaderboard_entries WHERE board = ? AND (value > ? OR (value = ? AND (achieved_at < ? "
                "OR (achieved_at = ? AND account_id < ?))))",
                {board, value, value, at, at, accountId});
            own = {{"Position", ahead.empty() ? 0 : ahead[0].Int(0)}, {"PlayerId", accountId}, {"DisplayName", mine[0].Text(2)},
                   {"StatValue", value}};
        }
    });
    return {{"Leaderboard", list}, {"StatisticName", board}, {"PlayerEntry", own}};
}

}  // namespace qvserver
