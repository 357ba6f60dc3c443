// The games the server opens: "startGame" answers a game id and a seed, and
// every result names its game. A game's window runs from its start to the
// start of the player's next game (or to now while it is the latest), so the
// time a result had to be earned in is the server's to measure; a game takes
// one result.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Db.h"

namespace qvserver {

struct GameRecord {
    std::string id, playerId;
    int mode = 0;  // EGameMode: 0 classic, 1 challenge
    std::string challengeId;
    int64_t startSet = 0;  // the challenge set the game began at (0-based)
    int64_t seed = 0;
    int64_t startedMs = 0;
    int64_t windowMs = 0;  // how long the game can have been played
    bool reported = false;
};

// What a result claims, as the result routes hand it to the confirmation step.
struct ClaimedResult {
    std::string function;  // "gameResultProc", "gameResultProc_challenge" or "AddCoin"
    int64_t coin = 0;
    std::vector<std::string> bossIds;  // classic: the cleared bosses
    int64_t score = -1, stage = -1;    // classic: the final score and stage (-1 when not sent)
    int64_t clearedStageLv = 0;        // challenge: the stage level cleared (0 for an unfinished game)
    std::string clearedBossId;
    const nlohmann::json* args = nullptr;  // every member the client sent
};

// The player as the server held it when a result was checked.
struct HeldPlayer {
    int64_t level = 0, exp = 0;
    std::set<std::string> items;
};

// What the confirmation step found when it checked a result.
struct CheckedResult {
    bool played = false;  // it played the game, and the game earned what the result claims
    // What that relied on that may change before the result is paid: the
    // player's level and experience, and the item the game was played with.
    int64_t level = 0, exp = 0;
    std::string item;
    int64_t score = 0, stage = 0;  // what the played game made
};

// The step every result passes before anything is paid, in two parts. The
// server's own bounds have run before either.
//  - `check` runs before the result's write transaction, with no database
//    connection held, on the game and the player as a read of the database
//    found them: the slow part (playing the game). It throws ApiError to
//    refuse the result.
//  - `settle` runs inside the write transaction, with the player's row held:
//    it makes sure what the check relied on still holds (throws ApiError to
//    refuse when it does not) and keeps what goes with a confirmed result. It
//    answers true when the result was confirmed by playing the game (only
//    such a result moves the player's leaderboard bests), false when it was
//    let through on the bounds alone.
struct ResultConfirmation {
    std::function<CheckedResult(const GameRecord& game, const ClaimedResult& claim, const HeldPlayer& player)> check;
    std::function<bool(DbConn& c, const GameRecord& game, const ClaimedResult& claim, const CheckedResult& checked)>
        settle;
};

// Opens a game for the player; the player's earlier unreported games end
// their windows now.
GameRecord OpenGame(DbConn& c, const std::string& playerId, int mode, const std::string& challengeId, int64_t startSet,
                    int64_t nowMs);
// The player's game of that id; none when the player has no such game.
std::optional<GameRecord> FindGame(DbConn& c, const std::string& playerId, const std::string& gameId, int64_t nowMs);
// The game's one result has been taken.
void MarkReported(DbConn& c, const std::string& gameId, int64_t nowMs);

}  // namespace qvserver
