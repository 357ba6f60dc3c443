// The seam between GPGSManager and a game-services provider (sign-in and the
// leaderboards). A provider calls every callback once, on the main thread,
// from the frame loop.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace quorvane {

class IGameServicesProvider {
public:
    using AuthenticateCallback = std::function<void(bool success)>;
    using ReportCallback = std::function<void(bool success)>;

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
};

}  // namespace quorvane
