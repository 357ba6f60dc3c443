// The backend's client API as a table of routes, path to handler: the
// sign-ins (server/SignIn.cpp), the player data (server/PlayerData.cpp), the
// cloud functions (server/CloudFunctions.cpp), the desktop game services
// (server/GameServices.cpp) and the ad network (server/Ads.cpp), beside the
// health check and the web build's files (server/StaticFiles.h). Every answer
// is {"code":200,"status":"OK","data":{...}} or an error object naming the fault.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <optional>

#include <nlohmann/json.hpp>

#include "server/Api.h"
#include "server/Db.h"
#include "server/Games.h"
#include "server/Http.h"
#include "server/RateLimiter.h"
#include "server/Rules.h"

namespace qvserver {

class AdsService;
class StaticFiles;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dbUrl;
    std::string titleConfigPath;
    std::string assetsDir;
    std::string webRoot;           // the web build's files served at "/" ("" for none)
    int threads = 16;              // workers, and database connections in the pool
    double rateIp = 200;           // requests a second per client address
    double ratePlayer = 30;        // requests a second per player
    double rateNewAccounts = 0.2;  // new accounts a second per client address (bursts of ten)
    HttpOptions http;
};

class Service {
public:
    Service(Database& db, const GameRules& rules, std::string salt, const ServerOptions& options);
    ~Service();

    // Answers one request; runs on a worker of the HTTP layer.
    HttpResponse Handle(const HttpRequest& request);
    // The answer to a request the HTTP layer refused before reading it whole.
    static HttpResponse Refusal(int status, const HttpRequest& request);
    // The confirmation step of the result routes (none: the server's own bounds decide alone).
    void SetResultConfirmation(ResultConfirmation confirm) { m_confirm = std::move(confirm); }

    // The route handlers: each answers the "data" object or throws ApiError.
    // `subject` is the signed-in player (or game-services account) of a route
    // that needs a ticket, "" otherwise.
    Json LoginWithAndroidDeviceID(const std::string& subject, const Json& body);
    Json LoginWithCustomID(const std::string& subject, const Json& body);
    Json LoginWithGoogleAccount(const std::string& subject, const Json& body);
    Json LinkGoogleAccount(const std::string& playerId, const Json& body);
    Json UpdateUserTitleDisplayName(const std::string& playerId, const Json& body);
    Json UpdateUserData(const std::string& playerId, const Json& body);
    Json GetTime(const std::string& playerId, const Json& body);
    Json ExecuteCloudScript(const std::string& playerId, const Json& body);
    Json GameServicesLogin(const std::string& subject, const Json& body);
    Json SubmitScore(const std::string& accountId, const Json& body);
    Json GetLeaderboard(const std::string& accountId, const Json& body);
    // The replay kept for an entry of a board (server/LeaderboardReplays.cpp).
    Json GetLeaderboardReplay(const std::string& accountId, const Json& body);
    Json GetPlacement(const std::string& playerId, const Json& body);
    Json ReportPlacement(const std::string& playerId, const Json& body);

private:
    HttpResponse Health();
    std::string Authenticate(const HttpRequest& request, const char* kind);
    std::string NewTicket(DbConn& c, const char* kind, const std::string& subject, int64_t lifeSeconds);
    std::string Hash(const std::string& text) const;
    // A new account of any kind from the client address `client`: refused past the per-address limit.
    void AllowNewAccount(const std::string& client);
    std::string CreatePlayer(DbConn& c, int64_t now);
    Json LoginWithDevice(const Json& body, const char* kind);
    Json LoginAnswer(DbConn& c, const std::string& playerId, bool created, const Json& body);
    Json Payload(DbConn& c, const std::string& playerId, const Json& params);
    std::string RedeemAuthCode(DbConn& c, const std::string& code, int64_t now);

    // A result's call runs its route twice: first on a snapshot of the
    // database up to the confirmation step, which notes what the check needs
    // and stops the route there; then, once the check has run outside any
    // transaction, in the write transaction, where the step settles it.
    struct ResultCall {
        enum class Phase { Check, Pay } phase = Phase::Pay;
        struct Reached {};  // thrown by the confirmation step of the snapshot run
        GameRecord game;
        ClaimedResult claim;
        HeldPlayer held;
        std::optional<CheckedResult> checked;
    };
    // While a result of a game is being checked and paid, another result of
    // the same game waits for it (and then finds the game reported); a third
    // at once is answered 503 ReplayCheckUnavailable.
    class ReportInFlight {
    public:
        ReportInFlight(Service& service, std::string key);
        ~ReportInFlight();
        ReportInFlight(const ReportInFlight&) = delete;
        ReportInFlight& operator=(const ReportInFlight&) = delete;

    private:
        Service& m_service;
        std::string m_key;
    };

    Json StartGame(DbConn& c, const std::string& playerId, const Json& args);
    // The unreported game of `mode` that a result names in "gameId".
    GameRecord TakeGame(DbConn& c, const std::string& playerId, const Json& args, int mode,
                        const std::string& function);
    // Seconds of game time a game's window allows.
    double GameSeconds(const GameRecord& game) const;
    // True when the confirmation step played the game and it matched (see
    // ResultConfirmation). In the snapshot run of a result it notes what the
    // check needs and throws ResultCall::Reached.
    bool Confirm(DbConn& c, const GameRecord& game, const ClaimedResult& claim, ResultCall& call) const;
    // The player's confirmed bests go to the boards of its game-services account.
    void PostConfirmedBests(DbConn& c, const std::string& playerId);
    Json AddCoin(DbConn& c, const std::string& playerId, const Json& args, ResultCall& call);
    Json GameResultProc(DbConn& c, const std::string& playerId, const Json& args, ResultCall& call);
    Json GameResultProcChallenge(DbConn& c, const std::string& playerId, const Json& args, ResultCall& call);
    Json UnlockProjectileItem(DbConn& c, const std::string& playerId, const Json& args, bool secondPage);
    Json TakeTimeReward(DbConn& c, const std::string& playerId, const Json& args);

    Database& m_db;
    const GameRules& m_rules;
    std::string m_salt;
    ServerOptions m_options;
    RateLimiter m_ipLimiter;
    SharedRateLimiter m_playerLimiter;
    SharedRateLimiter m_newAccountLimiter;
    ResultConfirmation m_confirm;
    std::mutex m_reportsMutex;
    std::condition_variable m_reportsDone;
    std::set<std::string> m_reportsInFlight;  // player and game of the results being checked and paid
    std::set<std::string> m_reportsWaiting;   // those another report of the same game waits for
    std::unique_ptr<AdsService> m_ads;
    std::unique_ptr<StaticFiles> m_web;
    thread_local static std::string t_client;  // the client address of the request this worker serves
};

}  // namespace qvserver
