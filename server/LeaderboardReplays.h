// The replay of each leaderboard entry's best run: when the server confirms a
// classic result by playing its replay (server/ReplayCheck.h), the replay is
// kept as the player's game-services account's replay on a board if its value
// (the score, the stage) is above the one kept, so that anyone can watch the
// best runs from the ranking screen (/GameServices/GetLeaderboardReplay).
// The table (leaderboard_replays: board, account, value, replay as Base64) is
// made at start when it is missing.
#pragma once
#include <cstdint>
#include <string>

#include "server/Db.h"

namespace qvserver {

// Makes the table when missing. Throws on a database error.
void CreateLeaderboardReplayTable(Database& db);
// Keeps `replay` for the player's game-services accounts on `board` when
// `value` is above what is kept for them there.
void KeepLeaderboardReplay(DbConn& c, const std::string& playerId, const std::string& board, int64_t value,
                           const std::string& replay);

}  // namespace qvserver
