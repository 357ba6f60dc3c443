// The server's HTTP layer, on Boost.Beast and Asio: a few I/O threads hold
// every connection (idle, slow or busy) without a thread each, and a small
// pool of workers runs the handler, whose answer is posted back to the
// connection. Each request has one deadline from its first byte to its last,
// a kept-alive connection one for the wait before its next request, and an
// address only so many connections at once. A request is read whole (or the
// connection closed) before it is answered, so a refusal never leaves part of
// a request to be read as the next one.
//
//   HttpServer http(options, handle, refuse, log);
//   const int port = http.Listen("127.0.0.1", 0);
//   http.Run();    // until Stop() (from another thread) and the requests in flight are answered
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvserver {

struct HttpRequest {
    std::string method;                                        // "GET", "POST", ...
    std::string path;                                          // the target up to "?", as sent
    std::string query;                                         // after "?"
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peer;    // the connection's address
    std::string client;  // the client's: the peer, or the address a trusted proxy names
    // The value of a header ("" when absent); `name` in lower case.
    std::string Header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool headOnly = false;  // answers HEAD: the headers of `body`, without it
    // What the request log names: the route (never the raw path of an
    // unknown one) and the player ("" when none).
    std::string logRoute;
    std::string logPlayer;
};

struct HttpOptions {
    size_t maxBody = 64 * 1024;
    size_t maxHeader = 16 * 1024;
    int maxConnections = 20000;
    int maxConnectionsPerAddress = 64;                // 0: no limit
    std::chrono::milliseconds requestTimeout{10000};  // from a request's first byte to its last
    std::chrono::milliseconds idleTimeout{30000};     // a kept-alive connection's wait for its next request
    std::chrono::milliseconds writeTimeout{10000};
    // Peers whose X-Real-IP (else the last X-Forwarded-For entry) names the
    // client, such as a reverse proxy on the same machine; they have no
    // connection limit of their own.
    std::vector<std::string> trustedProxies;
    int ioThreads = 2;
    int workers = 16;
};

class HttpServer {
public:
    // Runs on a worker thread and answers the request.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // The answer to a request refused before the handler (413 too large, 400
    // malformed, 408 too slow); the request carries what was read of it.
    using Refusal = std::function<HttpResponse(int status, const HttpRequest& request)>;
    // Each answer, once written, with the time from the request's first byte.
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&, double ms)>;

    HttpServer(HttpOptions options, Handler handler, Refusal refusal, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; answers the port (a free one when `port` is 0).
    // Throws std::runtime_error naming the address when it cannot.
    int Listen(const std::string& host, int port);
    // Serves until Stop, then answers the requests in flight and returns.
    void Run();
    // From any thread: stops accepting, closes idle connections and lets the
    // requests in flight finish. Run returns once they have.
    void Stop();

    struct Impl;  // the server's state, shared with its connections

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace qvserver
