// Game services on the desktop, where there is no platform sign-in: an
// account of quorvane-server's game-services half (/GameServices/*). The
// account is made on first use with a random name and a long random secret,
// kept in the stored preferences under "GameServicesAccount" (the secret is a
// token made for this account alone, never a password a person chose; the
// server keeps only a salted hash of it). Signing in answers the one-time
// server authorisation code for the backend's Google sign-in and the display
// name; the two leaderboards are the server's. The leaderboard screen is the
// game's own panel (there is no platform screen), shown by `showLeaderboard`.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "game/online/GameServicesProvider.h"
#include "game/online/HttpWorker.h"

namespace quorvane {

class DesktopGameServicesProvider : public IGameServicesProvider {
public:
    static constexpr const char* ACCOUNT_KEY = "GameServicesAccount";

    // `importedAccount` ("NAME:SECRET", as stored) is taken when the stored
    // preferences hold no account yet: the same account on a new data directory.
    DesktopGameServicesProvider(const std::string& serverUrl, std::function<void()> showLeaderboard,
                                std::string importedAccount = "",
                                std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void Activate() override {}
    bool IsAuthenticated() const override { return m_authenticated; }
    void Authenticate(AuthenticateCallback callback) override;
    std::string GetServerAuthCode() const override { return m_serverAuthCode; }
    std::string GetUserDisplayName() const override { return m_displayName; }
    void ReportScore(int64_t score, const std::string& leaderboardId, ReportCallback callback) override;
    void ShowLeaderboardUI() override;
    void LoadLeaderboard(const std::string& leaderboardId, int count, LeaderboardCallback callback) override;
    void LoadLeaderboardReplay(const std::string& leaderboardId, const std::string& playerId,
                               ReplayCallback callback) override;

    // "NAME:SECRET" split; false when the text is not an account of that form.
    static bool TryParseAccount(const std::string& text, std::string& name, std::string& secret);
    // A new account: "qv-" and 20 random hex digits, and 64 random hex digits of secret.
    static std::string NewAccount();

private:
    std::function<void()> m_showLeaderboard;
    std::string m_importedAccount;
    bool m_authenticated = false;
    bool m_authenticating = false;
    std::string m_serverAuthCode;
    std::string m_displayName;
    std::string m_ticket;  // the game-services session of the leaderboard requests
    HttpWorker m_http;
};

}  // namespace quorvane
