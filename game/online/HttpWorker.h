// One HTTP(S) connection to the game server, used from the main thread and
// served on a thread of its own: Post queues a JSON request and returns at
// once; the worker sends the requests one after the other, in order, each
// with a time limit and no retry, and hands every answer to the main thread
// through MainThreadDispatcher, so completions run in the frame loop.
//
//   HttpWorker http("https://games.example:8787", std::chrono::seconds(5));
//   http.Post("/Client/GetTime", nlohmann::json::object(), ticket,
//             [](const HttpWorker::Response& r) { if (r.ok()) ... });
//
// Destroying the worker stops the request on the wire and drops the queued
// ones; their completions are never called.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace quorvane {

class HttpWorker {
public:
    struct Response {
        int status = 0;         // HTTP status; 0 when no answer came
        std::string transport;  // why no answer came ("" when one did)
        nlohmann::json body;    // the answer, discarded JSON when it was not JSON
        // The server's "data" of a successful answer.
        bool ok() const;
        const nlohmann::json& data() const;
        // A short text of what went wrong ("" when ok), and the full report
        // for the error log (route, status, the server's error name and message).
        std::string ErrorMessage() const;
        std::string ErrorReport(const std::string& path) const;
    };
    using Completion = std::function<void(const Response&)>;

    // `baseUrl` is scheme://host[:port] (http or https). Each request gets `timeout`
    // to connect and as much again to send and to read.
    HttpWorker(std::string baseUrl, std::chrono::milliseconds timeout);
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Queues a POST of `body` to `path`; `ticket` goes in X-Authorization when not empty.
    void Post(const std::string& path, nlohmann::json body, const std::string& ticket, Completion completion);

    // Requests queued or on the wire whose completion has not run yet, over every worker.
    static int Pending();
    const std::string& BaseUrl() const { return m_baseUrl; }

private:
    struct Request {
        std::string path;
        std::string body;
        std::string ticket;
        Completion completion;
    };
    struct Shared;  // what the thread and the posted completions share

    void Run();

    std::string m_baseUrl;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

// Whether `url` is an address the worker can use: https:// (or http:// to this
// machine only: 127.x.x.x, localhost, [::1]), a host, an optional port, nothing
// after it but an optional "/". `error` says why not.
bool IsUsableServerUrl(const std::string& url, std::string* error);

}  // namespace quorvane
