// The HTTP face of the backend: the client API (sign-in, user data, cloud
// functions, server time), the desktop game services (accounts, one-time
// authorisation codes, leaderboards) and the health check. Every answer is
// {"code":200,"status":"OK","data":{...}} or an error object naming the fault.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/Db.h"
#include "server/Games.h"
#include "server/RateLimiter.h"
#include "server/Rules.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qvserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dbUrl;
    std::string titleConfigPath;
    std::string assetsDir;
    int threads = 16;
    double rateIp = 200;      // requests a second per client address
    double ratePlayer = 30;   // requests a second per player
    size_t maxBody = 64 * 1024;
};

// A refusal of a request: the HTTP status, the error name and number, and the
// message for the caller.
struct ApiError {
    int http;
    std::string error;
    int errorCode;
    std::string message;
};

class Service {
public:
    Service(Database& db, const GameRules& rules, std::string salt, const ServerOptions& options);
    void Install(httplib::Server& server);
    // The confirmation step of the result routes (none: the server's own bounds decide alone).
    void SetResultConfirmation(ResultConfirmation confirm) { m_confirm = std::move(confirm); }

    // The handlers, by route; each answers the "data" object or throws ApiError.
    nlohmann::json LoginWithDevice(const nlohmann::json& body, const char* kind);
    nlohmann::json LoginWithGoogleAccount(const nlohmann::json& body);
    nlohmann::json LinkGoogleAccount(const std::string& playerId, const nlohmann::json& body);
    nlohmann::json UpdateUserTitleDisplayName(const std::string& playerId, const nlohmann::json& body);
    nlohmann::json UpdateUserData(const std::string& playerId, const nlohmann::json& body);
    nlohmann::json ExecuteCloudScript(const std::string& playerId, const nlohmann::json& body);
    nlohmann::json GetTime();
    nlohmann::json GameServicesLogin(const nlohmann::json& body);
    nlohmann::json SubmitScore(const std::string& accountId, const nlohmann::json& body);
    nlohmann::json GetLeaderboard(const std::string& accountId, const nlohmann::json& body);

private:
    using Json = nlohmann::json;
    void Route(httplib::Server& server, const std::string& path, const char* auth,
               std::function<Json(const std::string& subject, const Json& body)> handler);
    std::string Authenticate(const httplib::Request& req, const char* kind);
    std::string NewTicket(DbConn& c, const char* kind, const std::string& subject, int64_t lifeSeconds);
    std::string Hash(const std::string& text) const;
    std::string CreatePlayer(DbConn& c, int64_t now);
    Json LoginAnswer(DbConn& c, const std::string& playerId, bool created, const Json& body);
    Json Payload(DbConn& c, const std::string& playerId, const Json& params);
    std::string RedeemAuthCode(DbConn& c, const std::string& code, int64_t now);

    Json StartGame(DbConn& c, const std::string& playerId, const Json& args);
    // The unreported game of `mode` that a result names in "gameId".
    GameRecord TakeGame(DbConn& c, const std::string& playerId, const Json& args, int mode, const std::string& function);
    // Seconds of game time a game's window allows.
    double GameSeconds(const GameRecord& game) const;
    void Confirm(DbConn& c, const GameRecord& game, const ClaimedResult& claim) const;
    // The player's confirmed bests go to the boards of its game-services account.
    void PostConfirmedBests(DbConn& c, const std::string& playerId);
    Json AddCoin(DbConn& c, const std::string& playerId, const Json& args);
    Json GameResultProc(DbConn& c, const std::string& playerId, const Json& args);
    Json GameResultProcChallenge(DbConn& c, const std::string& playerId, const Json& args);
    Json UnlockProjectileItem(DbConn& c, const std::string& playerId, const Json& args, bool secondPage);
    Json TakeTimeReward(DbConn& c, const std::string& playerId, const Json& args);

    Database& m_db;
    const GameRules& m_rules;
    std::string m_salt;
    ServerOptions m_options;
    RateLimiter m_ipLimiter;
    RateLimiter m_playerLimiter;
    ResultConfirmation m_confirm;
};

}  // namespace qvserver
