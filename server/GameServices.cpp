// The desktop game services: accounts, one-time authorisation codes and the two leaderboards.
#include "server/Service.h"

#include <algorithm>
#include <set>

#include "server/Api.h"
#include "server/Clock.h"
#include "server/Security.h"

namespace qvserver {

namespace {

// Bytes are compared with literal ASCII ranges, so the answer does not depend on the locale, and a
// name holding any multi-byte UTF-8 character is refused.
bool ValidName(const std::string& s) {
    if (s.size() < 3 || s.size() > 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// Board() accepts exactly these names. SubmitScore checks "high_score" against best_score and any
// other board against best_stage, so a third name here would need its own column there.
const char* kBoards[] = {"high_score", "top_stage"};

}  // namespace

// --- game services ------------------------------------------------------------------------------

Json Service::GameServicesLogin(const std::string&, const Json& body) {
    const std::string name = Text(body, "Name", 3, 32);
    if (!ValidName(name)) throw BadParams("Name: expected 3 to 32 letters, digits, '_', '-' or '.'");
    const std::string secret = Text(body, "Secret", 8, 256);
    const bool create = Flag(body, "CreateAccount", false);
    std::string display = Text(body, "DisplayName", 3, 25, false);
    const int iterations = m_rules.Config().SecretHashIterations;

    // The account is read (and the secret checked) outside the write
    // transaction: the hash is slow on purpose.
    std::string accountId, salt, stored, storedDisplay;
    // An existing account is checked with the iteration count stored beside its hash, not the
    // configured one. An account made at 1000 iterations still logs in after the setting goes to
    // 2000.
    int storedIterations = iterations;
    m_db.WithConn([&](DbConn& c) {
        auto rows =
            c.Query("SELECT id, salt, secret_hash, display_name, iterations FROM gs_accounts WHERE name = ?", {name});
        if (!rows.empty()) {
            accountId = rows[0].Text(0);
            salt = rows[0].Text(1);
            stored = rows[0].Text(2);
            storedDisplay = rows[0].Text(3);
            storedIterations = static_cast<int>(rows[0].Int(4));
        }
    });
    const ApiError wrong{401, "InvalidUsernameOrPassword", 1142, "the name or the secret is wrong"};
    // An empty id means that no row had this name. For a name that exists, CreateAccount has no
    // effect: the secret must match as in any other login.
    if (accountId.empty()) {
        if (!create) {
            SecretHash("unknown-account", secret, iterations);  // same time as a wrong secret
            throw wrong;
        }
        // Comes before the hash and the insert, so a request refused here costs neither.
        AllowNewAccount(t_client);
        salt = RandomHex(16);
        stored = SecretHash(salt, secret, iterations);
        storedDisplay = display.empty() ? name : display;
        accountId = RandomHex(8);
        bool taken = false;
        // The name is looked up again because another request may have created it since the first
        // read, while this one was hashing.
        m_db.Transaction([&](DbConn& c) {
            // The work may run more than once, so each attempt starts from a fresh answer rather
            // than the one a rolled-back attempt left.
            taken = false;
            if (!c.Query("SELECT id FROM gs_accounts WHERE name = ?", {name}).empty()) {
                taken = true;
                return;
            }
            c.Exec(
                "INSERT INTO gs_accounts (id, name, display_name, salt, secret_hash, iterations, created_at) VALUES "
                "(?, ?, ?, ?, ?, ?, ?)",
                {accountId, name, storedDisplay, salt, stored, int64_t(iterations), NowSeconds()});
        });
        if (taken) throw ApiError{409, "NameNotAvailable", 1009, "Name: that account name is taken"};
    } else if (!SameText(SecretHash(salt, secret, storedIterations), stored)) {
        throw wrong;
    }
    Json answer;
    // The code and the ticket are written in one transaction, so a login leaves both or neither. A
    // retry makes new ones and overwrites `answer`, so the caller receives only values from the
    // attempt that was committed.
    m_db.Transaction([&](DbConn& c) {
        const int64_t now = NowSeconds();
        const std::string code = RandomHex(24);
        // Only the hash of the code is stored in this table; the code itself leaves in the answer
        // and cannot be read back from the row.
        c.Exec("INSERT INTO auth_codes (code_hash, account_id, expires_at) VALUES (?, ?, ?)",
               {Hash(code), accountId, now + m_rules.Config().AuthCodeSeconds});
        const std::string ticket = NewTicket(c, "gs", accountId, m_rules.Config().SessionMinutes * 60);
        answer = {{"PlayerId", accountId},
                  {"DisplayName", storedDisplay},
                  {"ServerAuthCode", code},
                  {"SessionTicket", ticket}};
    });
    SetLogPlayer("gs:" + accountId);
    return answer;
}

namespace {
// Matches the whole name, case included, and throws BadParams for anything else, so callers go on
// with one of the kBoards names.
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
    // Read before the upsert, since afterwards the row would already hold the new value. It serves
    // only the returned answer; what is stored is decided by the statement below.
    auto before =
        c.Query("SELECT value FROM leaderboard_entries WHERE board = ? AND account_id = ?", {board, accountId});
    // The WHERE clause makes the update conditional. With 500 stored, another 500 changes nothing
    // and keeps its achieved_at, while 600 replaces both value and time. A first entry is inserted
    // and counts as an improvement, even at 0.
    c.Exec(
        "INSERT INTO leaderboard_entries (board, account_id, value, achieved_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (board, account_id) DO UPDATE SET value = excluded.value, achieved_at = excluded.achieved_at "
        "WHERE excluded.value > leaderboard_entries.value",
        {board, accountId, value, NowMs()});
    return before.empty() || value > before[0].Int(0);
}
}  // namespace

// Works on the caller's connection, so it sees the players row as the caller's transaction has
// left it: new bests must be written before this call. A player without a linked 'google' login
// gives no rows and nothing is posted. Repeating the call with the same bests changes no entry.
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
    SetLogPlayer("gs:" + accountId);
    Json answer;
    m_db.Transaction([&](DbConn& c) {
        // A board takes no more than the results of the account's player
        // confirmed: the server posts those itself as it takes them.
        auto rows = c.Query(
            "SELECT p.best_score, p.best_stage FROM logins l JOIN players p ON p.id = l.player_id "
            "WHERE l.kind = 'google' AND l.account_id = ?",
            {accountId});
        // An account with no linked player has 0 confirmed, so only the value 0 passes. With
        // best_score 900 and best_stage 12, "top_stage" accepts 12 and refuses 13.
        const int64_t confirmed = rows.empty() ? 0 : rows[0].Int(board == "high_score" ? 0 : 1);
        if (value > confirmed)
            throw ApiError{400, "ValueNotConfirmed", 1402,
                           "Value: " + std::to_string(value) +
                               " is above the best a game result confirmed for this account (" +
                               std::to_string(confirmed) + ")"};
        const bool improved = KeepBest(c, board, accountId, value);
        // Answers the value the board now holds, which may be above the one sent: with 800 stored,
        // sending 700 returns 800 and Improved false.
        auto best =
            c.Query("SELECT value FROM leaderboard_entries WHERE board = ? AND account_id = ?", {board, accountId});
        answer = {{"Leaderboard", board}, {"Value", best.empty() ? value : best[0].Int(0)}, {"Improved", improved}};
    });
    return answer;
}

Json Service::GetLeaderboard(const std::string& accountId, const Json& body) {
    const std::string board = Board(body);
    SetLogPlayer("gs:" + accountId);
    const int64_t start = Member(body, "StartPosition") ? Whole(body, "StartPosition", 0, 1000000) : 0;
    const int64_t count = Member(body, "MaxResultsCount") ? Whole(body, "MaxResultsCount", 1, 100) : 10;
    Json list = Json::array();
    Json own;  // null while the caller has no value on the board
    m_db.WithConn([&](DbConn& c) {
        // The account id as last key settles ties in both value and time, so rows keep a fixed
        // order and unchanged data pages without repeats or gaps.
        auto rows = c.Query(
            "SELECT e.account_id, a.display_name, e.value FROM leaderboard_entries e JOIN gs_accounts a ON a.id = "
            "e.account_id "
            "WHERE e.board = ? ORDER BY e.value DESC, e.achieved_at ASC, e.account_id ASC LIMIT ? OFFSET ?",
            {board, count, start});
        // Positions count from zero: StartPosition 20 with 10 results numbers the rows 20 to 29.
        int64_t pos = start;
        for (const auto& r : rows)
            list.push_back(
                {{"Position", pos++}, {"PlayerId", r.Text(0)}, {"DisplayName", r.Text(1)}, {"StatValue", r.Int(2)}});
        // The caller's own row: its place is the number of rows ahead of it in the same order.
        auto mine = c.Query(
            "SELECT e.value, e.achieved_at, a.display_name FROM leaderboard_entries e JOIN gs_accounts a ON a.id = "
            "e.account_id "
            "WHERE e.board = ? AND e.account_id = ?",
            {board, accountId});
        if (!mine.empty()) {
            const int64_t value = mine[0].Int(0), at = mine[0].Int(1);
            // These conditions mirror the ORDER BY of the page above, and the two must change
            // together. For a caller with 500 reached at time 2000, rows of 700 and of 500 at time
            // 1000 are ahead, while 500 at time 3000 is not, which gives position 2.
            auto ahead = c.Query(
                "SELECT COUNT(*) FROM leaderboard_entries WHERE board = ? AND (value > ? OR (value = ? AND "
                "(achieved_at < ? "
                "OR (achieved_at = ? AND account_id < ?))))",
                {board, value, value, at, at, accountId});
            own = {{"Position", ahead.empty() ? 0 : ahead[0].Int(0)},
                   {"PlayerId", accountId},
                   {"DisplayName", mine[0].Text(2)},
                   {"StatValue", value}};
        }
    });
    return {{"Leaderboard", list}, {"StatisticName", board}, {"PlayerEntry", own}};
}

}  // namespace qvserver
