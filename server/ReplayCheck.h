// The server's check of a game's result: it plays the game's replay with the
// game's own code, headless and as fast as it runs, and confirms the result
// only when the replay is of this game (its id, the seed the server gave it,
// the player's level, experience and items as the server holds them, a length
// that fits the time since the server opened it), plays as recorded to its
// end, and earned exactly what the result claims. Anything else is refused,
// naming the first difference.
//
// One headless game runs for the life of the checker; checks take turns on it.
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
}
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
    uint32_t frames = 0;      // the game's frames
    double cpuSeconds = 0;    // the check's processor time on its thread
    size_t bytes = 0;         // the replay file's size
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

// The result routes' confirmation step (Service::SetResultConfirmation): a
// result that sends "replay" is confirmed by playing it against the game the
// server opened and the player's level, experience and items as the server
// holds them, or refused (400 "ReplayRefused", the first difference named); a
// result without one is left to the server's bounds (answered false: not
// confirmed, so no leaderboard best). `clockRate`: game
// seconds a real second may hold (the title config's MaxGameClockRate).
ResultConfirmation ReplayConfirmation(ReplayChecker& checker, double clockRate);

}  // namespace qvserver
