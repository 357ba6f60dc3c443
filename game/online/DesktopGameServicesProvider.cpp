/*
 * Signs the desktop player in to the game server's own account service and carries the leaderboard
 * requests. Authenticate picks a stored, imported or newly made account, posts it to
 * /GameServices/Login and, on success, fills the session ticket, the authorisation code and the
 * display name. The score and leaderboard methods send that ticket, so they need a finished
 * sign-in first. Answers arrive in HttpWorker completions, and their JSON is read with type
 * checks, so an odd answer becomes false or null for the caller.
 */
#include "game/online/DesktopGameServicesProvider.h"

#include <openssl/rand.h>

#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/online/NetworkManager.h"

namespace quorvane {

namespace {

using Response = HttpWorker::Response;

// `bytes` random bytes from the system's cryptographic source, as hex; "" when it fails.
std::string RandomHex(size_t bytes) {
    // Each byte gives two digits, high half first: 0x3f becomes "3f" (0x3f >> 4 is 3, 0x3f & 15 is
    // 15). The bytes are unsigned so that the shift stays within 0..15 as an index into `digits`.
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return "";
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// The pointer refers into `obj`, so it lasts no longer than the answer it was read from.
const nlohmann::json* Member(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::string TextOf(const nlohmann::json& obj, const char* key) {
    const nlohmann::json* v = Member(obj, key);
    return v && v->is_string() ? v->get<std::string>() : "";
}

// Both numbers must be integers, and `out` is written only after that check, so a refused row
// leaves it untouched. The two texts are optional and become "" when missing or of another type.
bool TryReadEntry(const nlohmann::json& row, LeaderboardEntry& out) {
    const nlohmann::json* position = Member(row, "Position");
    const nlohmann::json* value = Member(row, "StatValue");
    if (!position || !position->is_number_integer() || !value || !value->is_number_integer()) return false;
    out.Position = position->get<int>();
    out.StatValue = value->get<int64_t>();
    out.PlayerId = TextOf(row, "PlayerId");
    out.DisplayName = TextOf(row, "DisplayName");
    return true;
}

}  // namespace

// m_http is declared last in the class: its thread starts after the other members exist, and on
// destruction it is joined before they go.
DesktopGameServicesProvider::DesktopGameServicesProvider(const std::string& serverUrl,
                                                         std::function<void()> showLeaderboard,
                                                         std::string importedAccount, std::chrono::milliseconds timeout)
    : m_showLeaderboard(std::move(showLeaderboard)),
      m_importedAccount(std::move(importedAccount)),
      m_http(serverUrl, timeout) {}

// The split is at the first colon, so a secret may itself hold colons while a name cannot. `name`
// and `secret` are already overwritten when a length or character check fails; use them only after
// true. A made account passes: its name has 3 + 20 = 23 characters (3..32) and its secret 64
// (8..256).
bool DesktopGameServicesProvider::TryParseAccount(const std::string& text, std::string& name, std::string& secret) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    name = text.substr(0, colon);
    secret = text.substr(colon + 1);
    if (name.size() < 3 || name.size() > 32 || secret.size() < 8 || secret.size() > 256) return false;
    for (char c : name)
        if (!IsNameChar(c)) return false;
    for (unsigned char c : secret)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

std::string DesktopGameServicesProvider::NewAccount() {
    const std::string name = RandomHex(10), secret = RandomHex(32);
    if (name.empty() || secret.empty()) return "";
    return "qv-" + name + ":" + secret;
}

// Failures found before the request is sent call `callback` at once, before this method returns;
// later ones come from the completion.
void DesktopGameServicesProvider::Authenticate(AuthenticateCallback callback) {
    if (m_authenticating) {  // one sign-in at a time
        if (callback) callback(false);
        return;
    }
    engine::Prefs* prefs = engine::Prefs::Current();
    // Without preferences the account reads as empty: an imported one can still sign in, but no
    // new one is used, as there is nowhere to keep it.
    std::string account = prefs ? prefs->GetString(ACCOUNT_KEY, "") : "";
    std::string name, secret;
    // Where the account comes from, for the player's messages: the stored one,
    // the settings file's (kept only once the server accepts it) or a new one.
    enum class Source { Stored, Imported, New } source = Source::Stored;
    // An empty entry fails to parse as well, so the inner test tells nothing stored, which may be
    // filled, from a damaged entry, which must stay.
    if (!TryParseAccount(account, name, secret)) {
        if (!account.empty()) {
            // A damaged entry is kept for the player to mend, not replaced by a new account.
            engine::ReportProblem("the stored game-services account (\"" + std::string(ACCOUNT_KEY) +
                                  "\" in prefs.json) is not NAME:SECRET; it is kept as it is and the game "
                                  "services are not signed in this run");
            if (callback) callback(false);
            return;
        }
        if (TryParseAccount(m_importedAccount, name, secret)) {
            account = m_importedAccount;
            source = Source::Imported;
        } else {
            account = NewAccount();
            source = Source::New;
            if (!TryParseAccount(account, name, secret) || !prefs) {
                if (callback) callback(false);
                return;
            }
            // Kept before the first sign-in, so that an account the server makes is never lost.
            prefs->SetString(ACCOUNT_KEY, account);
            std::string error;
            if (!prefs->Save(&error)) {
                engine::ReportProblem("the new game-services account could not be stored, so none is made: " + error);
                if (callback) callback(false);
                return;
            }
        }
    }
    // The server makes the account when the name is free (first use, or a server that lost it);
    // the display name is only used then.
    nlohmann::json body = {{"Name", name},
                           {"Secret", secret},
                           {"CreateAccount", true},
                           {"DisplayName", "Player-" + name.substr(name.size() > 6 ? name.size() - 6 : 0)}};
    // Set just before the request and cleared first in its completion, whatever the answer, so a
    // failed sign-in can be tried again.
    m_authenticating = true;
    const std::string path = "/GameServices/Login";
    // No ticket goes with a sign-in, even when an earlier one is held. Capturing `this` relies on
    // HttpWorker dropping the completions of a destroyed worker; `account` is copied so that an
    // imported one can be stored after the answer.
    m_http.Post(path, std::move(body), "", [this, path, callback, source, name, account](const Response& r) {
        m_authenticating = false;
        const std::string ticket = r.ok() ? TextOf(r.data(), "SessionTicket") : "";
        const std::string code = r.ok() ? TextOf(r.data(), "ServerAuthCode") : "";
        // Both values are required: the ticket for the leaderboard requests and the code for
        // GetServerAuthCode. A failed request leaves them empty too, so transport errors, refusals
        // and incomplete answers end here alike.
        if (ticket.empty() || code.empty()) {
            if (r.status == 401) {
                // The name is known with another secret (mistyped, or an old one): the player
                // is told, and the account is neither kept in its place nor replaced by a new one.
                engine::ReportProblem("the game server refused the game-services account \"" + name + "\" (" +
                                      (source == Source::Imported
                                           ? "\"gameServicesAccount\" of config.json; it is not stored"
                                           : "\"" + std::string(ACCOUNT_KEY) + "\" in prefs.json; it is kept") +
                                      "): its secret is wrong or old, so this run does not sign in with it");
                NetworkManager::Tell("Message/AccountRefused");
            } else {
                engine::Log::Error(r.ok() ? path + ": the answer lacks SessionTicket or ServerAuthCode"
                                          : r.ErrorReport(path));
            }
            if (callback) callback(false);
            return;
        }
        if (source == Source::Imported) {
            // The settings file's account, now known good, is this directory's from now on.
            if (engine::Prefs* p = engine::Prefs::Current()) {
                p->SetString(ACCOUNT_KEY, account);
                std::string error;
                if (!p->Save(&error))
                    engine::ReportProblem("the game-services account of config.json could not be stored: " + error);
            }
        }
        m_ticket = ticket;
        m_serverAuthCode = code;
        m_displayName = TextOf(r.data(), "DisplayName");
        // Set after the ticket, code and name, and before the callback, so a callback that asks
        // for them finds them in place.
        m_authenticated = true;
        if (callback) callback(true);
    });
}

void DesktopGameServicesProvider::ReportScore(int64_t score, const std::string& leaderboardId,
                                              ReportCallback callback) {
    if (!m_authenticated) return;
    m_http.Post("/GameServices/SubmitScore", {{"Leaderboard", leaderboardId}, {"Value", score}}, m_ticket,
                [callback](const Response& r) {
                    if (callback) callback(r.ok());
                });
}

void DesktopGameServicesProvider::ShowLeaderboardUI() {
    if (m_showLeaderboard) m_showLeaderboard();
}

void DesktopGameServicesProvider::LoadLeaderboard(const std::string& leaderboardId, int count,
                                                  LeaderboardCallback callback) {
    if (!m_authenticated) {
        if (callback) callback(nullptr);
        return;
    }
    m_http.Post("/GameServices/GetLeaderboard", {{"Leaderboard", leaderboardId}, {"MaxResultsCount", count}}, m_ticket,
                [callback](const Response& r) {
                    if (!callback) return;
                    const nlohmann::json* rows = r.ok() ? Member(r.data(), "Leaderboard") : nullptr;
                    if (!rows || !rows->is_array()) return callback(nullptr);
                    LeaderboardPage page;
                    for (const auto& row : *rows) {
                        LeaderboardEntry entry;
                        // An unreadable row is left out and the rest of the page still counts;
                        // positions come from the server, so the others keep their places.
                        if (TryReadEntry(row, entry)) page.Entries.push_back(entry);
                    }
                    if (const nlohmann::json* own = Member(r.data(), "PlayerEntry"); own && own->is_object()) {
                        LeaderboardEntry entry;
                        if (TryReadEntry(*own, entry)) page.Own = entry;
                    }
                    // `page` is a local of this completion: the receiver must copy what it keeps.
                    callback(&page);
                });
}

void DesktopGameServicesProvider::LoadLeaderboardReplay(const std::string& leaderboardId, const std::string& playerId,
                                                        ReplayCallback callback) {
    if (!m_authenticated) {
        if (callback) callback(nullptr);
        return;
    }
    m_http.Post("/GameServices/GetLeaderboardReplay", {{"Leaderboard", leaderboardId}, {"PlayerId", playerId}},
                m_ticket, [callback](const Response& r) {
                    if (!callback) return;
                    const nlohmann::json* replay = r.ok() ? Member(r.data(), "Replay") : nullptr;
                    // Null covers a failed request, a missing replay and one that is not text.
                    if (!replay || !replay->is_string()) return callback(nullptr);
                    const std::string text = replay->get<std::string>();
                    callback(&text);
                });
}

}  // namespace quorvane
