// The sign-in routes: device, custom-id and game-services-account logins, linking,
// and the combined player information that rides on every sign-in.
#include "server/Service.h"

#include <algorithm>
#include <set>

#include "server/Api.h"
#include "server/Clock.h"
#include "server/Security.h"

namespace qvserver {

// --- sign-in ---------------------------------------------------------------------------------

std::string Service::NewTicket(DbConn& c, const char* kind, const std::string& subject, int64_t lifeSeconds) {
    // Read once, so the cutoff for expired sessions and the new session's expiry are reckoned from
    // the same second.
    const int64_t now = NowSeconds();
    // A player's new sign-in ends its older sessions (a ticket taken
    // elsewhere stops working); a game-services account keeps its other
    // sessions but the expired ones.
    if (std::string(kind) == "client") c.Exec("DELETE FROM sessions WHERE subject = ? AND kind = 'client'", {subject});
    else c.Exec("DELETE FROM sessions WHERE subject = ? AND expires_at <= ?", {subject, now});
    // Only the caller ever holds the ticket itself. The table gets its hash, so a lookup must hash
    // what the client presents, and a lost ticket cannot be read back.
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
    // Coins come from the title config, while level and exp both start at 1. This row goes in
    // before the player's item, which refers to it by id.
    c.Exec("INSERT INTO players (id, created_at, coins, level, exp) VALUES (?, ?, ?, 1, 1)",
           {id, now, m_rules.Config().StartingCoins});
    // The first projectile is every player's.
    c.Exec("INSERT INTO player_items (player_id, item_id, instance_id, granted_at) VALUES (?, 'PROJ_1', ?, ?)",
           {id, RandomHex(8), now});
    return id;
}

// Shared course of the device and custom-id sign-ins. The kind picks the body field that is read,
// the kind column that is searched and the prefix of the hashed key. An unknown identifier makes a
// player only when CreateAccount is set; otherwise it ends in a 404.
Json Service::LoginWithDevice(const Json& body, const char* kind) {
    const std::string title = Text(body, "TitleId", 1, 64);
    if (title != m_rules.Config().TitleId)
        throw ApiError{400, "InvalidTitleId", 1004, "TitleId: not a title of this server"};
    const char* idKey = std::string(kind) == "device" ? "AndroidDeviceId" : "CustomId";
    const std::string deviceId = Text(body, idKey, 1, 100);
    const bool create = Flag(body, "CreateAccount", false);
    // The values are dropped: these fields play no part in finding or making the player, and the
    // calls matter only for what Text refuses.
    Text(body, "OS", 0, 100, false);
    Text(body, "AndroidDevice", 0, 100, false);
    Json answer;
    // The transaction may run on another thread: the request's address goes with it.
    const std::string client = t_client;
    // The lookup, the new player, its login row and the session share one transaction, so that a
    // player is not left without the login that leads to it.
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        // The kind is hashed along with the identifier, so the same text gives unrelated keys:
        // "abc" is hashed as "device:abc" in one route and as "custom:abc" in the other.
        const std::string key = Hash(std::string(kind) + ":" + deviceId);
        auto rows = c.Query("SELECT player_id FROM logins WHERE kind = ? AND key_hash = ?", {std::string(kind), key});
        bool created = false;
        std::string player;
        if (!rows.empty()) player = rows[0].Text(0);
        else {
            // Refused before anything is written, and before AllowNewAccount is asked, so a
            // mistyped identifier does not count as a new account.
            if (!create)
                throw ApiError{404, "AccountNotFound", 1001,
                               "no player signs in with this identifier; set CreateAccount to make one"};
            // Asked only on the path that creates a player; a sign-in to an existing one never
            // reaches it. It gets the address copied above rather than t_client, which belongs to
            // the request's thread.
            AllowNewAccount(client);
            player = CreatePlayer(c, now);
            c.Exec("INSERT INTO logins (kind, key_hash, player_id, created_at) VALUES (?, ?, ?, ?)",
                   {std::string(kind), key, player, now});
            created = true;
        }
        // Built inside the transaction because it writes the session and reads back the rows of a
        // player who may have been inserted just above.
        answer = LoginAnswer(c, player, created, body);
    });
    // Reached only when the transaction has succeeded, so a refused sign-in names no player here.
    SetLogPlayer(answer["PlayFabId"].get<std::string>());
    return answer;
}

// Trades a one-time code for the account it stands for. It works on the caller's connection, so
// marking the code as used belongs to the same transaction as the login or link that follows.
// Unknown, used and expired codes get the same answer.
std::string Service::RedeemAuthCode(DbConn& c, const std::string& code, int64_t now) {
    // A code is good only while expires_at is later than now: at second 1000, one that expires at
    // 1000 is refused and one that expires at 1001 passes.
    auto rows = c.Query("SELECT account_id FROM auth_codes WHERE code_hash = ? AND used = 0 AND expires_at > ?",
                        {Hash(code), now});
    if (rows.empty())
        throw ApiError{400, "InvalidServerAuthCode", 1120, "ServerAuthCode: unknown, already used or expired"};
    // One use only, even when two requests race with the same code.
    if (c.Exec("UPDATE auth_codes SET used = 1 WHERE code_hash = ? AND used = 0", {Hash(code)}) != 1)
        throw ApiError{400, "InvalidServerAuthCode", 1120, "ServerAuthCode: unknown, already used or expired"};
    // Sweeps out every expired code, not just this one. The code just redeemed has passed the
    // opposite test on the same now, so its row stays, marked as used.
    c.Exec("DELETE FROM auth_codes WHERE expires_at <= ?", {now});
    return rows[0].Text(0);
}

// The unnamed first argument is ignored here and in the other two logins: the player is found from
// the body, not from an earlier sign-in.
Json Service::LoginWithAndroidDeviceID(const std::string&, const Json& body) { return LoginWithDevice(body, "device"); }

Json Service::LoginWithCustomID(const std::string&, const Json& body) { return LoginWithDevice(body, "custom"); }

// Follows the same course as LoginWithDevice, but the identity comes from redeeming a code instead
// of from the body, so the client cannot simply name an account.
Json Service::LoginWithGoogleAccount(const std::string&, const Json& body) {
    const std::string title = Text(body, "TitleId", 1, 64);
    if (title != m_rules.Config().TitleId)
        throw ApiError{400, "InvalidTitleId", 1004, "TitleId: not a title of this server"};
    const std::string code = Text(body, "ServerAuthCode", 1, 256);
    const bool create = Flag(body, "CreateAccount", false);
    Json answer;
    const std::string client = t_client;  // for the transaction, which may run on another thread
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        const std::string account = RedeemAuthCode(c, code, now);
        // LinkGoogleAccount must build this key in exactly the same way, or an account linked
        // there would not be found here.
        const std::string key = Hash("google:" + account);
        auto rows = c.Query("SELECT player_id FROM logins WHERE kind = 'google' AND key_hash = ?", {key});
        bool created = false;
        std::string player;
        if (!rows.empty()) player = rows[0].Text(0);
        else {
            if (!create)
                throw ApiError{404, "AccountNotFound", 1001,
                               "no player is linked to this game-services account; set CreateAccount to make one"};
            AllowNewAccount(client);
            player = CreatePlayer(c, now);
            c.Exec(
                "INSERT INTO logins (kind, key_hash, player_id, created_at, account_id) VALUES ('google', ?, ?, ?, ?)",
                {key, player, now, account});
            created = true;
        }
        // Logins made before the account was kept with them learn it now.
        if (!created)
            c.Exec("UPDATE logins SET account_id = ? WHERE kind = 'google' AND key_hash = ? AND account_id IS NULL",
                   {account, key});
        answer = LoginAnswer(c, player, created, body);
    });
    SetLogPlayer(answer["PlayFabId"].get<std::string>());
    return answer;
}

// Ties a game-services account to a player who is already signed in. If the account is already
// this player's, nothing changes; if the player has another one, the call fails even with
// ForceLink; if another player has it, only ForceLink moves it over.
Json Service::LinkGoogleAccount(const std::string& playerId, const Json& body) {
    const std::string code = Text(body, "ServerAuthCode", 1, 256);
    const bool force = Flag(body, "ForceLink", false);
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        // Taken before the logins are read, so that two link requests of one player go one after
        // the other. Without it both could find no link yet and each add one.
        c.LockPlayer(playerId);
        const std::string account = RedeemAuthCode(c, code, now);
        const std::string key = Hash("google:" + account);
        auto owner = c.Query("SELECT player_id FROM logins WHERE kind = 'google' AND key_hash = ?", {key});
        // Leaves only the lambda: the route still answers with an empty object, and
        // PostConfirmedBests is skipped because no link was added.
        if (!owner.empty() && owner[0].Text(0) == playerId) return;  // already this player's
        auto mine = c.Query("SELECT key_hash FROM logins WHERE kind = 'google' AND player_id = ?", {playerId});
        if (!mine.empty())
            throw ApiError{409, "AccountAlreadyLinked", 1011,
                           "this player is already linked to another game-services account"};
        if (!owner.empty()) {
            if (!force)
                throw ApiError{409, "LinkedAccountAlreadyClaimed", 1012,
                               "this game-services account is linked to another player"};
            // Only this login row goes; the former owner's player row and other logins stay. It
            // must go before the insert, or the same key would lead to two players.
            c.Exec("DELETE FROM logins WHERE kind = 'google' AND key_hash = ?", {key});
        }
        c.Exec("INSERT INTO logins (kind, key_hash, player_id, created_at, account_id) VALUES ('google', ?, ?, ?, ?)",
               {key, playerId, now, account});
        // Comes after the insert and on the same connection, so the new link is already visible to
        // it.
        PostConfirmedBests(c, playerId);
    });
    return Json::object();
}

// Common end of every sign-in route. Issuing the ticket ends the player's older client sessions,
// so call it once per sign-in and only when the player is settled.
Json Service::LoginAnswer(DbConn& c, const std::string& playerId, bool created, const Json& body) {
    // The config counts minutes and NewTicket takes seconds: 30 minutes become 1800.
    const std::string ticket = NewTicket(c, "client", playerId, m_rules.Config().SessionMinutes * 60);
    // LastLoginTime is the moment of this sign-in, not of the one before it.
    Json answer = {{"PlayFabId", playerId},
                   {"SessionTicket", ticket},
                   {"NewlyCreated", created},
                   {"LastLoginTime", FormatIso(NowMs())}};
    if (const Json* params = Member(body, "InfoRequestParameters")) {
        if (!params->is_object()) throw BadParams("InfoRequestParameters: expected an object");
        answer["InfoResultPayload"] = Payload(c, playerId, *params);
    }
    return answer;
}

// Builds only the sections whose flags are set; a section not asked for is absent rather than
// empty. A wrong type in the parameters throws, which ends the whole sign-in and not just its
// section.
Json Service::Payload(DbConn& c, const std::string& playerId, const Json& params) {
    Json out = Json::object();
    auto rows = c.Query(
        "SELECT display_name, coins, level, exp, last_rewarded_time, exp_booster_infos, data_version, readonly_version "
        "FROM players WHERE id = ?",
        {playerId});
    if (rows.empty()) throw ApiError{404, "AccountNotFound", 1001, "the player no longer exists"};
    // Columns are read by their place in the SELECT above: 0 display_name, 1 coins, 2 level, 3
    // exp, 4 last_rewarded_time, 5 exp_booster_infos, 6 data_version, 7 readonly_version. Add new
    // ones at the end, or every later index shifts.
    const DbRow& p = rows[0];
    if (Flag(params, "GetPlayerProfile", false))
        out["PlayerProfile"] = {
            {"PlayerId", playerId}, {"TitleId", m_rules.Config().TitleId}, {"DisplayName", p.Text(0)}};
    if (Flag(params, "GetTitleData", false)) {
        Json data = Json::object();
        const Json* keys = Member(params, "TitleDataKeys");
        if (keys && !keys->is_array())
            throw BadParams("InfoRequestParameters.TitleDataKeys: expected an array of texts");
        // With no TitleDataKeys both entries are wanted. With a list only the named ones are, so
        // ["review_url"] leaves out min_app_version and an empty list gives an empty object.
        // Unknown names are passed over.
        bool wanted = !keys, wantedReview = !keys;
        if (keys)
            for (const auto& k : *keys) {
                if (!k.is_string()) throw BadParams("InfoRequestParameters.TitleDataKeys: expected an array of texts");
                wanted = wanted || k.get<std::string>() == "min_app_version";
                wantedReview = wantedReview || k.get<std::string>() == "review_url";
            }
        if (wanted) data["min_app_version"] = m_rules.Config().MinAppVersion;
        // Left out while the config has no address, even when the client asks for it by name.
        if (wantedReview && !m_rules.Config().ReviewUrl.empty()) data["review_url"] = m_rules.Config().ReviewUrl;
        out["TitleData"] = data;
    }
    if (Flag(params, "GetUserData", false)) {
        Json data = Json::object();
        // Times are stored in seconds and FormatIso takes milliseconds, hence the factor of 1000
        // here and in the inventory.
        for (const auto& r :
             c.Query("SELECT key, value, updated_at FROM user_data WHERE player_id = ? ORDER BY key", {playerId}))
            data[r.Text(0)] = {
                {"Value", r.Text(1)}, {"LastUpdated", FormatIso(r.Int(2) * 1000)}, {"Permission", "Private"}};
        out["UserData"] = data;
        out["UserDataVersion"] = p.Int(6);
    }
    if (Flag(params, "GetUserInventory", false)) {
        Json inv = Json::array();
        // Items granted within the same second are ordered by item_id, so the list keeps its order
        // from one sign-in to the next.
        for (const auto& r : c.Query("SELECT item_id, instance_id, granted_at FROM player_items WHERE player_id = ? "
                                     "ORDER BY granted_at, item_id",
                                     {playerId}))
            inv.push_back({{"ItemId", r.Text(0)},
                           {"ItemInstanceId", r.Text(1)},
                           {"ItemClass", "Projectile"},
                           {"CatalogVersion", "main"},
                           {"PurchaseDate", FormatIso(r.Int(2) * 1000)}});
        out["UserInventory"] = inv;
    }
    if (Flag(params, "GetUserReadOnlyData", false)) {
        Json data = Json::object();
        // Values here are always texts: level 7 goes out as "7".
        auto put = [&](const char* key, const std::string& value) {
            data[key] = {{"Value", value}, {"Permission", "Private"}};
        };
        put("user_level", std::to_string(p.Int(2)));
        put("user_exp", std::to_string(p.Int(3)));
        if (!p.Text(4).empty()) put("last_rewarded_time", p.Text(4));
        if (!p.Text(5).empty()) put("exp_booster_infos", p.Text(5));
        // The list is sent as JSON text inside the JSON answer, so a client has to parse it a
        // second time. A player with no challenge rows gets no user_ch_infos entry at all.
        Json ch = Json::array();
        for (const auto& r :
             c.Query("SELECT challenge_id, cleared_lv FROM player_challenges WHERE player_id = ? ORDER BY challenge_id",
                     {playerId}))
            ch.push_back({{"id", r.Text(0)}, {"clearedLv", r.Int(1)}});
        if (!ch.empty()) put("user_ch_infos", ch.dump());
        out["UserReadOnlyData"] = data;
        out["UserReadOnlyDataVersion"] = p.Int(7);
    }
    if (Flag(params, "GetUserVirtualCurrency", false)) out["UserVirtualCurrency"] = {{"CO", p.Int(1)}};
    return out;
}

}  // namespace qvserver
