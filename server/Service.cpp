/*
 * Takes an HTTP request through to its JSON answer. Handle looks the path up in kRoutes, applies
 * the address limit, checks the ticket and the player limit where the route asks for one, parses
 * the body and calls the handler through its member pointer. Handlers return only the "data"
 * object or throw, and Handle alone turns either outcome into a response. One Service is shared by
 * all workers, so what belongs to a single request is kept in locals or per thread, as with
 * t_client.
 */
#include "server/Service.h"

#include <algorithm>
#include <chrono>

#include "server/Ads.h"
#include "server/Clock.h"
#include "server/Log.h"
#include "server/Security.h"
#include "server/StaticFiles.h"

namespace qvserver {

// One copy per worker thread, set by Handle at the start of each request, so code further down the
// call can read the address without having it passed along.
thread_local std::string Service::t_client;

namespace {

// --- the routes -----------------------------------------------------------------------------

struct Route {
    const char* path;
    const char* auth;  // the ticket it needs: "client" (a player), "gs" (a game-services account), none
    // All handlers share this signature so that one table can hold them; a route without a ticket
    // gets an empty subject.
    Json (Service::*handler)(const std::string& subject, const Json& body);
};

// Paths are matched exactly and case-sensitively. A new route needs a row here, and its auth
// column is what makes Handle demand a ticket.
const Route kRoutes[] = {
    // sign-in (server/SignIn.cpp)
    {"/Client/LoginWithAndroidDeviceID", nullptr, &Service::LoginWithAndroidDeviceID},
    {"/Client/LoginWithCustomID", nullptr, &Service::LoginWithCustomID},
    {"/Client/LoginWithGoogleAccount", nullptr, &Service::LoginWithGoogleAccount},
    {"/Client/LinkGoogleAccount", "client", &Service::LinkGoogleAccount},
    // player data (server/PlayerData.cpp)
    {"/Client/UpdateUserTitleDisplayName", "client", &Service::UpdateUserTitleDisplayName},
    {"/Client/UpdateUserData", "client", &Service::UpdateUserData},
    {"/Client/GetTime", "client", &Service::GetTime},
    // cloud functions (server/CloudFunctions.cpp)
    {"/Client/ExecuteCloudScript", "client", &Service::ExecuteCloudScript},
    // game services (server/GameServices.cpp)
    {"/GameServices/Login", nullptr, &Service::GameServicesLogin},
    {"/GameServices/SubmitScore", "gs", &Service::SubmitScore},
    {"/GameServices/GetLeaderboard", "gs", &Service::GetLeaderboard},
    {"/GameServices/GetLeaderboardReplay", "gs", &Service::GetLeaderboardReplay},
    // the ad network (server/Ads.cpp)
    {"/Ads/GetPlacement", "client", &Service::GetPlacement},
    {"/Ads/ReportPlacement", "client", &Service::ReportPlacement},
};

const Route* FindRoute(const std::string& path) {
    for (const Route& r : kRoutes)
        if (path == r.path) return &r;
    return nullptr;
}

HttpResponse JsonAnswer(int http, const Json& body) {
    HttpResponse r;
    r.status = http;
    r.body = body.dump();
    return r;
}

HttpResponse ErrorAnswer(const ApiError& e) { return JsonAnswer(e.http, ErrorBody(e)); }

// The one answer for unexpected failures: the cause goes to the log and the client sees only this
// text.
const ApiError kInternal{500, "InternalServerError", 1123, "the request could not be carried out; nothing was changed"};

}  // namespace

// The new-account limiter adds a burst of 10 to its rate: at the default 0.2 a second, an address
// that has used its burst gains one more account every five seconds.
Service::Service(Database& db, const GameRules& rules, std::string salt, const ServerOptions& options)
    : m_db(db),
      m_rules(rules),
      m_salt(std::move(salt)),
      m_options(options),
      m_ipLimiter(options.rateIp),
      m_playerLimiter(db, "player:", options.ratePlayer),
      m_newAccountLimiter(db, "accounts:", options.rateNewAccounts, 10),
      m_ads(std::make_unique<AdsService>(db, options.assetsDir)) {
    // Left null without a web root, which Handle tests before serving files.
    if (!options.webRoot.empty()) m_web = std::make_unique<StaticFiles>(options.webRoot);
}

// Defined here because the header only forward-declares AdsService and StaticFiles, and unique_ptr
// needs the complete types to delete them.
Service::~Service() = default;

std::string Service::Hash(const std::string& text) const { return SaltedHash(m_salt, text); }

// --- one request ------------------------------------------------------------------------------

HttpResponse Service::Handle(const HttpRequest& request) {
    // The result is dropped on purpose: a player noted by an earlier request on this thread must
    // not appear in this one's log entry.
    TakeLogPlayer();
    t_client = request.client;
    // Looked up before the limit so that a limited request can still be logged under its route.
    // Paths outside the table get a fixed label.
    const Route* route = FindRoute(request.path);
    // The whole request has been read by now: a refusal leaves nothing of it behind.
    if (!m_ipLimiter.Allow(request.client)) {
        HttpResponse r =
            ErrorAnswer({429, "APIRequestsLimitExceeded", 1199, "too many requests from this address; slow down"});
        r.logRoute = route ? route->path : "(limited request)";
        return r;
    }
    // The health check and the web build's files are read with GET (and HEAD).
    const bool read = request.method == "GET" || request.method == "HEAD";
    // Comes after the address limit, so health probes count towards it, but needs no ticket.
    if (request.path == "/healthz" && read) {
        HttpResponse r = Health();
        r.headOnly = request.method == "HEAD";
        r.logRoute = request.path;
        return r;
    }
    // Only paths outside the table reach the web files; a GET on an API route goes on to the 405
    // below.
    if (!route && read && m_web) return m_web->Serve(request);
    HttpResponse answer;
    std::string subject;
    try {
        if (!route) {
            answer = ErrorAnswer({404, "NotFound", 1404, "no such route: " + request.path.substr(0, 128)});
            answer.logRoute = "(unknown route)";
            return answer;
        }
        if (request.method != "POST")
            throw ApiError{405, "MethodNotAllowed", 1405, std::string(route->path) + " is called with POST"};
        if (route->auth) {
            // The ticket and the player's limit are checked before the body is parsed, so a caller
            // without a valid session costs no JSON parsing.
            subject = Authenticate(request, route->auth);
            SetLogPlayer(std::string(route->auth) == "gs" ? "gs:" + subject : subject);
            // Keyed by the subject, so a player's requests from several addresses draw on the same
            // allowance.
            if (!m_playerLimiter.Allow(subject))
                throw ApiError{429, "APIRequestsLimitExceeded", 1199, "too many requests for this player; slow down"};
        }
        const Json body = ParseBody(request.body);
        Json data = (this->*route->handler)(subject, body);
        answer = JsonAnswer(200, {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}});
    } catch (const ApiError& e) { answer = ErrorAnswer(e); } catch (const DbError& e) {
        LogError(std::string("database: ") + e.what());
        answer = ErrorAnswer(kInternal);
    } catch (const std::exception& e) {
        LogError(std::string("request failed: ") + e.what());
        answer = ErrorAnswer(kInternal);
    }
    answer.logRoute = route ? route->path : "(unknown route)";
    answer.logPlayer = TakeLogPlayer();
    return answer;
}

// Builds the answer from the status alone, as there is no complete request to route. A status
// without a case here is answered as the 500 error.
HttpResponse Service::Refusal(int status, const HttpRequest&) {
    HttpResponse r;
    switch (status) {
        case 413: r = ErrorAnswer({413, "RequestTooLarge", 1413, "the request body is over the size limit"}); break;
        case 431:
            r = ErrorAnswer({431, "RequestHeaderFieldsTooLarge", 1431, "the request's header is over the size limit"});
            break;
        case 400: r = ErrorAnswer({400, "BadRequest", 1400, "the request is not well-formed HTTP"}); break;
        default: r = ErrorAnswer(kInternal); break;
    }
    r.logRoute = "(refused request)";
    return r;
}

HttpResponse Service::Health() {
    try {
        // A real query, so that "ok" means a connection was obtained and the database replied.
        m_db.WithConn([](DbConn& c) { c.Query("SELECT 1"); });
        return JsonAnswer(200, {{"status", "ok"}});
    } catch (const std::exception&) { return JsonAnswer(503, {{"status", "database unavailable"}}); }
}

// Resolves a ticket to its player or account. A missing, overlong, unknown or expired ticket and
// one of the wrong kind all give the same error, so the caller cannot tell which it was.
std::string Service::Authenticate(const HttpRequest& request, const char* kind) {
    const std::string ticket = request.Header("x-authorization");
    // The size is bounded before the ticket is hashed and looked up.
    if (ticket.empty() || ticket.size() > 256) throw NotAuthenticated();
    std::string subject;
    m_db.WithConn([&](DbConn& c) {
        // The table holds hashes, so the ticket is hashed with the server's salt to find its row.
        // A "gs" ticket does not open a "client" route, and a ticket with expires_at 1000 is
        // already refused at second 1000.
        auto rows = c.Query("SELECT subject FROM sessions WHERE ticket_hash = ? AND kind = ? AND expires_at > ?",
                            {Hash(ticket), std::string(kind), NowSeconds()});
        if (!rows.empty()) subject = rows[0].Text(0);
    });
    if (subject.empty()) throw NotAuthenticated();
    return subject;
}

// Throws instead of returning a flag, so a caller must use it before it creates the account.
void Service::AllowNewAccount(const std::string& client) {
    if (!m_newAccountLimiter.Allow(client))
        throw ApiError{429, "APIRequestsLimitExceeded", 1199,
                       "too many new accounts from this address; try again later"};
}

// --- the ad network's routes ------------------------------------------------------------------

Json Service::GetPlacement(const std::string& playerId, const Json& body) {
    // m_ads is made by the constructor in every configuration, so unlike m_web it needs no null
    // test.
    return m_ads->GetPlacement(playerId, body);
}
Json Service::ReportPlacement(const std::string& playerId, const Json& body) {
    return m_ads->ReportPlacement(playerId, body);
}

}  // namespace qvserver
