// The seam between GPGSManager and a game-services provider (sign-in and the
// leaderboards). A provider calls every callback once, on the main thread,
// from the frame loop.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// One row of a leaderboard: its place (0 is the best), who and the value.
struct LeaderboardEntry {
    int Position = 0;
    std::string PlayerId;
    std::string DisplayName;
    int64_t StatValue = 0;
};

// The top of a board and the signed-in player's own row (none when the player has no value on it).
struct LeaderboardPage {
    std::vector<LeaderboardEntry> Entries;
    std::optional<LeaderboardEntry> Own;
};

class IGameServicesProvider {
public:
    using AuthenticateCallback = std::function<void(bool success)>;
    using ReportCallback = std::function<void(bool success)>;
    // `page` is null when the board could not be read.
    using LeaderboardCallback = std::function<void(const LeaderboardPage* page)>;

    virtual ~IGameServicesProvider() = default;

    // Configures and activates the provider (once, at start).
    virtual void Activate() = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void Authenticate(AuthenticateCallback callback) = 0;
    // The signed-in player's server authorisation code and display name.
    virtual std::string GetServerAuthCode() const = 0;
    virtual std::string GetUserDisplayName() const = 0;
    virtual void ReportScore(int64_t score, const std::string& leaderboardId, ReportCallback callback) = 0;
    virtual void ShowLeaderboardUI() = 0;
    // The best `count` rows of a board and the player's own. A provider whose
    // platform shows its own leaderboard screen has nothing to read: null.
    virtual void LoadLeaderboard(const std::string& leaderboardId, int count, LeaderboardCallback callback) {
        (void)leaderboardId;
        (void)count;
        if (callback) callback(nullptr);
    }
    // The replay kept for a player's entry of a board (docs/REPLAY.md): the file
    // as Base64, or null when there is none or it could not be read.
    using ReplayCallback = std::function<void(const std::string* replayBase64)>;
    virtual void LoadLeaderboardReplay(const std::string& leaderboardId, const std::string& playerId,
                                       ReplayCallback callback) {
        (void)leaderboardId;
        (void)playerId;
        if (callback) callback(nullptr);
    }
};

}  // namespace quorvane
