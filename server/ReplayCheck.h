// The server's check of a game's result: it plays the game's replay with the
// game's own code, headless and as fast as it runs, and confirms the result
// only when the replay is of this game (its id, the seed the server gave it,
// the player's level, experience and items as the server holds them, a length
// that fits the time since the server opened it), plays as recorded to its
// end, and earned exactly what the result claims. Anything else is refused,
// naming the first difference.
//
// One headless game runs for the life of the checker; checks take turns on it.
// The game's state is its process's, so the server runs its checkers in
// processes of their own (server/ReplayCheckers.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server/Games.h"

namespace quorvane {
class GameApp;
struct Replay;
}  // namespace quorvane
namespace engine {
class HeadlessPlatform;
}

namespace qvserver {

// What the server knows of the game and what its result claims.
struct ReplayClaim {
    // The game as the server opened it.
    std::string gameId;
    int mode = 0;  // 0 classic, 1 challenge
    std::string challengeId;
    int64_t startSet = 0;
    int64_t seed = 0;
    double windowSeconds = 0;  // the game seconds the server's clock allows since it opened the game
    // The player as the server holds it.
    int64_t level = 0, exp = 0;
    std::set<std::string> ownedItems;
    // The result: "gameResultProc", "gameResultProc_challenge" or "AddCoin" (a
    // challenge game that ended inside its set).
    std::string function;
    int64_t coin = 0;
    std::vector<std::string> bossIds;  // classic
    int64_t score = -1, stage = -1;    // classic, -1 when not claimed
    int64_t clearedStageLv = 0;        // challenge
};

struct ReplayVerdict {
    bool confirmed = false;
    std::string difference;  // why not, naming the first difference
    // What the replayed game earned (confirmed).
    int64_t coin = 0, score = 0, stage = 0, level = 0, exp = 0;
    std::vector<std::string> bossIds;
    std::string playedWith;  // the item the game was played with
    uint32_t frames = 0;     // the game's frames
    double cpuSeconds = 0;   // the check's processor time on its thread
    size_t bytes = 0;        // the replay file's size
};

class ReplayChecker {
public:
    // Starts the headless game on the server's asset folder. When it cannot
    // start, Ready is false and every check is refused with the reason.
    explicit ReplayChecker(const std::filesystem::path& assets);
    ~ReplayChecker();
    ReplayChecker(const ReplayChecker&) = delete;
    ReplayChecker& operator=(const ReplayChecker&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& StartError() const { return m_startError; }

    using FrameObserver = std::function<void(uint32_t frame, uint64_t digest)>;
    // Checks the replay (the file's bytes as Base64, as a result sends it)
    // against the claim. `onFrame` (optional) sees the state digest at the end
    // of every frame of the replay's game.
    ReplayVerdict Check(std::string_view replayBase64, const ReplayClaim& claim, const FrameObserver& onFrame = {});
    // Plays the replay (the file's bytes) as a check does, whoever it is of:
    // confirmed when it plays as recorded to its end (with what it earned),
    // else the first difference. For the tests and the bench.
    ReplayVerdict Play(std::string_view replayBytes, const FrameObserver& onFrame = {});

private:
    // Plays `r` to its end; the verdict without the claim's comparison.
    ReplayVerdict PlayLocked(const quorvane::Replay& r, const FrameObserver& onFrame, double cpuStart);

    std::mutex m_mutex;
    std::filesystem::path m_dataDir;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<quorvane::GameApp> m_app;
    bool m_ready = false;
    std::string m_startError;
};

// The first difference between the player the replay was played as (level,
// experience, the item played with) and the player as the server holds it;
// "" when there is none.
std::string PlayerDifference(int64_t playedLevel, int64_t playedExp, const std::string& playedWith, int64_t level,
                             int64_t exp, const std::set<std::string>& ownedItems);

class ReplayCheckers;

// The result routes' confirmation step (Service::SetResultConfirmation): a
// result that sends "replay" is confirmed by playing it on one of the
// server's checkers, before the result's write transaction, against the game
// the server opened and the player's level, experience and items as the
// server held them, or refused (400 "ReplayRefused", the first difference
// named; 503 "ReplayCheckUnavailable" when no checker can take it now). In
// the write transaction the player must still be as the check found it, and
// a classic game's run is kept with the player's leaderboard entries. A
// result without a replay is left to the server's bounds (settled false: not
// confirmed, so no leaderboard best). `clockRate`: game seconds a real second
// may hold (the title config's MaxGameClockRate).
ResultConfirmation ReplayConfirmation(ReplayCheckers& checkers, double clockRate);

}  // namespace qvserver
