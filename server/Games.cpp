/*
 * Keeps games as database rows and works out how long each can have been played. Opening a game
 * ends the window of the player's earlier unreported ones, a lookup computes the window from the
 * stored times, and marking a game reported sets the time that later lookups turn into its
 * reported flag.
 */
#include "server/Games.h"

#include "server/Security.h"

namespace qvserver {

namespace {
// Games are kept this long: a result pending on a client that long is no longer taken.
constexpr int64_t kGameKeptMs = 14LL * 24 * 3600 * 1000;

// Columns are read by position, so this order must match the SELECT in FindGame.
GameRecord FromRow(const DbRow& r, int64_t nowMs) {
    GameRecord g;
    g.id = r.Text(0);
    g.playerId = r.Text(1);
    g.mode = static_cast<int>(r.Int(2));
    g.challengeId = r.Text(3);
    g.startSet = r.Int(4);
    g.seed = r.Int(5);
    g.startedMs = r.Int(6);
    // A game not yet closed has no end time, so nowMs stands in: started at 1000 and read at
    // 61000, it has a window of 60000.
    const int64_t end = r.IsNull(7) ? nowMs : r.Int(7);
    g.windowMs = std::max<int64_t>(0, end - g.startedMs);
    g.reported = !r.IsNull(8);
    return g;
}
}  // namespace

GameRecord OpenGame(DbConn& c, const std::string& playerId, int mode, const std::string& challengeId, int64_t startSet,
                    int64_t nowMs) {
    c.Exec("DELETE FROM games WHERE player_id = ? AND started_ms < ?", {playerId, nowMs - kGameKeptMs});
    // One game at a time: the earlier ones were over when this one began.
    c.Exec("UPDATE games SET closed_ms = ? WHERE player_id = ? AND closed_ms IS NULL AND reported_ms IS NULL",
           {nowMs, playerId});
    GameRecord g;
    g.id = RandomHex(16);
    g.playerId = playerId;
    g.mode = mode;
    g.challengeId = challengeId;
    g.startSet = startSet;
    // The mask keeps the seed between 0 and 2147483647.
    g.seed = static_cast<int64_t>(std::stoul(RandomHex(4), nullptr, 16) & 0x7fffffff);
    g.startedMs = nowMs;
    c.Exec(
        "INSERT INTO games (id, player_id, mode, challenge_id, start_set, seed, started_ms) VALUES (?, ?, ?, ?, ?, ?, "
        "?)",
        {g.id, playerId, int64_t(mode), challengeId, startSet, g.seed, nowMs});
    return g;
}

std::optional<GameRecord> FindGame(DbConn& c, const std::string& playerId, const std::string& gameId, int64_t nowMs) {
    auto rows = c.Query(
        "SELECT id, player_id, mode, challenge_id, start_set, seed, started_ms, closed_ms, reported_ms FROM games "
        "WHERE id = ? AND player_id = ?",
        {gameId, playerId});
    if (rows.empty()) return std::nullopt;
    return FromRow(rows[0], nowMs);
}

void MarkReported(DbConn& c, const std::string& gameId, int64_t nowMs) {
    // A repeated call leaves the first report time in place.
    c.Exec("UPDATE games SET reported_ms = ? WHERE id = ? AND reported_ms IS NULL", {nowMs, gameId});
}

}  // namespace qvserver
