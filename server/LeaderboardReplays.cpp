/*
 * Keeps one replay per board and account, and answers it on request. Writing starts from a player
 * id and finds its Google accounts in logins; reading looks the row up by account id directly.
 */
#include "server/LeaderboardReplays.h"

#include "server/Api.h"
#include "server/Service.h"

namespace qvserver {

// The upsert in KeepLeaderboardReplay relies on this primary key for its conflict.
void CreateLeaderboardReplayTable(Database& db) {
    db.Transaction([](DbConn& c) {
        c.LockMigrations();
        c.Exec(
            "CREATE TABLE IF NOT EXISTS leaderboard_replays ("
            " board TEXT NOT NULL,"
            " account_id TEXT NOT NULL,"
            " value BIGINT NOT NULL,"
            " replay TEXT NOT NULL,"
            " PRIMARY KEY (board, account_id))");
    });
}

void KeepLeaderboardReplay(DbConn& c, const std::string& playerId, const std::string& board, int64_t value,
                           const std::string& replay) {
    // Without a Google login there are no rows, so nothing is kept.
    const auto accounts = c.Query(
        "SELECT account_id FROM logins WHERE player_id = ? AND kind = 'google' AND account_id IS NOT NULL", {playerId});
    // Over a stored 500, another 500 changes nothing, while 501 replaces both value and replay.
    for (const auto& a : accounts)
        c.Exec(
            "INSERT INTO leaderboard_replays (board, account_id, value, replay) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (board, account_id) DO UPDATE SET value = excluded.value, replay = excluded.replay "
            "WHERE excluded.value > leaderboard_replays.value",
            {board, a.Text(0), value, replay});
}

Json Service::GetLeaderboardReplay(const std::string& accountId, const Json& body) {
    const std::string board = Text(body, "Leaderboard", 1, 32);
    if (board != "high_score" && board != "top_stage")
        throw BadParams("Leaderboard: expected \"high_score\" or \"top_stage\"");
    // This is matched against account_id; the accountId argument only goes to the log.
    const std::string player = Text(body, "PlayerId", 1, 64);
    SetLogPlayer("gs:" + accountId);
    // Value and Replay stay null when no row is found, which is not an error.
    Json answer = {{"Leaderboard", board}, {"PlayerId", player}, {"Value", nullptr}, {"Replay", nullptr}};
    m_db.WithConn([&](DbConn& c) {
        const auto rows = c.Query("SELECT value, replay FROM leaderboard_replays WHERE board = ? AND account_id = ?",
                                  {board, player});
        if (!rows.empty()) {
            answer["Value"] = rows[0].Int(0);
            answer["Replay"] = rows[0].Text(1);
        }
    });
    return answer;
}

}  // namespace qvserver
