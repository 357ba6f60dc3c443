// AdsServerClient in the page (the web build compiles this instead of
// game/ads/AdsServerClient.cpp): the same JSON POSTs, one after the other,
// sent with the browser's fetch on the main thread. The browser answers in a
// later task; the answer then goes through MainThreadDispatcher, so the
// callback runs in the frame loop as on the desktop. Dropping the client lets
// the call in flight end unheard and drops the queued ones.
#include <emscripten/fetch.h>

#include <cstring>

#include "game/ads/AdsServerClient.h"
#include "game/online/MainThreadDispatcher.h"

namespace quorvane {

namespace {

// What one fetch sends and whom it answers, kept until it ends.
struct InFlight {
    AdsServerClient* client;
    std::weak_ptr<bool> alive;
    std::string url, body, ticket;
    const char* headers[5] = {};
};

// The answer's "data", or an error text, as the desktop client reads it.
void Read(const std::string& where, const emscripten_fetch_t* fetch, nlohmann::json& data, std::string& error) {
    if (fetch->status == 0) {
        error = "no answer from " + where + " (the server cannot be reached)";
        return;
    }
    const size_t size = fetch->data ? static_cast<size_t>(fetch->numBytes) : 0;
    nlohmann::json answer = nlohmann::json::parse(std::string(fetch->data ? fetch->data : "", size), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        error = where + " answered HTTP " + std::to_string(fetch->status) + " that is not a JSON object";
        return;
    }
    if (fetch->status != 200) {
        error = where + " refused: " + answer.value("error", std::string("HTTP ") + std::to_string(fetch->status)) +
                ": " + answer.value("errorMessage", std::string());
        return;
    }
    auto it = answer.find("data");
    if (it == answer.end() || !it->is_object()) {
        error = where + " answered without a data object";
        return;
    }
    data = *it;
}

}  // namespace

AdsServerClient::AdsServerClient() : m_alive(std::make_shared<bool>(true)) {}

AdsServerClient::~AdsServerClient() {
    *m_alive = false;  // the call in flight and answers on their way are dropped
    m_queue.clear();
}

void AdsServerClient::Post(std::string serverUrl, std::string path, std::string ticket, nlohmann::json body,
                           Callback callback) {
    m_queue.push_back({std::move(serverUrl), std::move(path), std::move(ticket), std::move(body), std::move(callback)});
    if (m_queue.size() == 1) Run();  // nothing was on the wire
}

// Sends the call at the front of the queue; its answer sends the next.
void AdsServerClient::Run() {
    if (m_queue.empty()) return;
    const Call& call = m_queue.front();
    auto* flight = new InFlight{this, m_alive, call.url + call.path, call.body.dump(), call.ticket};
    flight->headers[0] = "Content-Type";
    flight->headers[1] = "application/json";
    if (!flight->ticket.empty()) {
        flight->headers[2] = "X-Authorization";
        flight->headers[3] = flight->ticket.c_str();
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = 5000;
    attr.requestHeaders = flight->headers;
    attr.requestData = flight->body.data();
    attr.requestDataSize = flight->body.size();
    attr.userData = flight;
    // A lambda of this member function, so that it may reach the client's queue.
    auto done = [](emscripten_fetch_t* fetch) {
        std::unique_ptr<InFlight> flight(static_cast<InFlight*>(fetch->userData));
        auto alive = flight->alive.lock();
        if (!alive || !*alive) {
            emscripten_fetch_close(fetch);
            return;
        }
        AdsServerClient* self = flight->client;
        auto data = std::make_shared<nlohmann::json>();
        auto error = std::make_shared<std::string>();
        Read(flight->url, fetch, *data, *error);
        emscripten_fetch_close(fetch);
        Callback callback = std::move(self->m_queue.front().callback);
        self->m_queue.pop_front();
        std::weak_ptr<bool> stillAlive = self->m_alive;
        MainThreadDispatcher::Post([stillAlive, data, error, callback = std::move(callback)] {
            auto a = stillAlive.lock();
            if (!a || !*a || !callback) return;
            callback(error->empty() ? data.get() : nullptr, *error);
        });
        self->Run();
    };
    attr.onsuccess = done;
    attr.onerror = done;
    emscripten_fetch(&attr, flight->url.c_str());
}

}  // namespace quorvane
