/*
 * Runs game-server requests on one background thread and returns each answer to the main thread.
 * Post puts a call on a queue guarded by m_mutex, Run takes calls from the front and makes the
 * blocking HTTP exchange through Send with the lock released, and the outcome travels on through
 * MainThreadDispatcher. The m_alive flag, held weakly by each posted answer, lets the destructor
 * silence answers that have not been delivered yet.
 */
#include "game/ads/AdsServerClient.h"

#include <httplib.h>

#include "game/online/MainThreadDispatcher.h"

namespace quorvane {

// The thread starts in the body, once the queue, mutex and flag that Run uses are built.
AdsServerClient::AdsServerClient() : m_alive(std::make_shared<bool>(true)) {
    m_worker = std::thread([this] { Run(); });
}

AdsServerClient::~AdsServerClient() {
    *m_alive = false;  // answers still on their way to the main thread are dropped
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the worker cannot check its wait condition, miss the change and
        // then sleep through the notify, which would leave join waiting for ever.
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void AdsServerClient::Post(std::string serverUrl, std::string path, std::string ticket, nlohmann::json body,
                           Callback callback) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(
            {std::move(serverUrl), std::move(path), std::move(ticket), std::move(body), std::move(callback)});
    }
    m_wake.notify_one();
}

namespace {

// One request; the answer's "data", or an error text.
void Send(const std::string& url, const std::string& path, const std::string& ticket, const nlohmann::json& body,
          nlohmann::json& data, std::string& error) {
    httplib::Client client(url);
    if (!client.is_valid()) {
        error = "the server address \"" + url + "\" cannot be used";
        return;
    }
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(5, 0);
    client.set_write_timeout(5, 0);
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    auto res = client.Post(path, headers, body.dump(), "application/json");
    if (!res) {
        error = "no answer from " + url + path + " (" + httplib::to_string(res.error()) + ")";
        return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value. Parsing comes before
    // the status check because a refusal carries its reason in the body.
    nlohmann::json answer = nlohmann::json::parse(res->body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        error = url + path + " answered HTTP " + std::to_string(res->status) + " that is not a JSON object";
        return;
    }
    if (res->status != 200) {
        error = url + path + " refused: " + answer.value("error", std::string("HTTP ") + std::to_string(res->status)) +
                ": " + answer.value("errorMessage", std::string());
        return;
    }
    auto it = answer.find("data");
    if (it == answer.end() || !it->is_object()) {
        error = url + path + " answered without a data object";
        return;
    }
    data = *it;
}

}  // namespace

void AdsServerClient::Run() {
    for (;;) {
        Call call;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            call = std::move(m_queue.front());
            m_queue.pop_front();
        }
        auto data = std::make_shared<nlohmann::json>();
        auto error = std::make_shared<std::string>();
        Send(call.url, call.path, call.ticket, call.body, *data, *error);
        std::weak_ptr<bool> alive = m_alive;
        MainThreadDispatcher::Post([alive, data, error, callback = std::move(call.callback)] {
            auto a = alive.lock();
            if (!a || !*a || !callback) return;
            // An empty error text is the mark of success, so each failing path in Send must set
            // one.
            callback(error->empty() ? data.get() : nullptr, *error);
        });
    }
}

}  // namespace quorvane
