// The second ad network's HTTP calls to the game server: JSON POSTs made on a
// worker thread of its own, one after the other; each answer comes back on the
// main thread through MainThreadDispatcher, from the frame loop. Dropping the
// client waits for the call in flight (calls time out after a few seconds)
// and drops the ones still queued, without calling them back.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace quorvane {

class AdsServerClient {
public:
    // `data` is the answer's "data" object; null with `error` (what failed) otherwise.
    using Callback = std::function<void(const nlohmann::json* data, const std::string& error)>;

    AdsServerClient();
    ~AdsServerClient();
    AdsServerClient(const AdsServerClient&) = delete;
    AdsServerClient& operator=(const AdsServerClient&) = delete;

    // POSTs `body` to `serverUrl` + `path` with the session ticket.
    void Post(std::string serverUrl, std::string path, std::string ticket, nlohmann::json body, Callback callback);

private:
    struct Call {
        std::string url, path, ticket;
        nlohmann::json body;
        Callback callback;
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Call> m_queue;
    bool m_stopping = false;
    std::shared_ptr<bool> m_alive;  // read on the main thread only
    std::thread m_worker;
};

}  // namespace quorvane
