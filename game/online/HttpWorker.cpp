/*
 * Sends JSON POST requests from one background thread per HttpWorker and brings the answers back
 * to the main thread. Post queues a request, Run takes them one at a time in order, and each
 * completion is handed to MainThreadDispatcher. The state both threads use sits in Shared, kept by
 * shared_ptr because a handed-over completion can outlive its worker. Response tells a usable
 * answer from a failed one and words the failure, and IsUsableServerUrl checks the form of a
 * server address.
 */
#include "game/online/HttpWorker.h"

#include <httplib.h>

#include <utility>

#include "game/online/MainThreadDispatcher.h"

namespace quorvane {

namespace {

std::atomic<int> g_pending{0};

// One request counted as pending until its completion has run or was dropped
// (a worker destroyed, the main-thread queue cleared at shutdown).
class PendingToken {
public:
    PendingToken() { g_pending.fetch_add(1); }
    ~PendingToken() { Release(); }
    void Release() {
        // exchange returns the old value, so only the first call subtracts: an explicit Release
        // and then the destructor take the count from 1 to 0, not to -1.
        if (!m_released.exchange(true)) g_pending.fetch_sub(1);
    }

private:
    std::atomic<bool> m_released{false};
};

// data() returns a reference, so the null it gives for a failed request must outlive the call.
const nlohmann::json& NullJson() {
    static const nlohmann::json null;
    return null;
}

std::string Text(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return "";
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// --- responses -------------------------------------------------------------------------

bool HttpWorker::Response::ok() const {
    // contains comes before the [] access, since reading a missing key of a const json is
    // undefined. A 200 whose "data" is an array or absent is not ok.
    return status == 200 && body.is_object() && body.contains("data") && body["data"].is_object();
}

const nlohmann::json& HttpWorker::Response::data() const { return ok() ? body["data"] : NullJson(); }

std::string HttpWorker::Response::ErrorMessage() const {
    if (ok()) return "";
    if (status == 0) return "no answer from the server (" + transport + ")";
    const std::string message = Text(body, "errorMessage");
    if (!message.empty()) return message;
    if (status == 200) return "the server's answer is not a JSON object with \"data\"";
    return "the server answered HTTP " + std::to_string(status);
}

// With status 400, error NoRow, code 12 and message "not found", the path /a gives "/a: HTTP 400
// NoRow (12): not found". A name or code the body lacks is left out.
std::string HttpWorker::Response::ErrorReport(const std::string& path) const {
    std::string report = path + ": ";
    if (status == 0) return report + "no answer from the server (" + transport + ")";
    report += "HTTP " + std::to_string(status);
    if (const std::string name = Text(body, "error"); !name.empty()) report += " " + name;
    if (body.is_object() && body.contains("errorCode") && body["errorCode"].is_number_integer())
        report += " (" + std::to_string(body["errorCode"].get<int>()) + ")";
    return report + ": " + ErrorMessage();
}

// --- the worker --------------------------------------------------------------------------

struct HttpWorker::Shared {
    // Guards queue, stopping and client. alive is atomic instead, as the main thread reads it
    // without the lock.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<Request, std::shared_ptr<PendingToken>>> queue;
    bool stopping = false;
    httplib::Client* client = nullptr;  // the thread's client while it exists
    std::atomic<bool> alive{true};      // false once the worker is destroyed
};

HttpWorker::HttpWorker(std::string baseUrl, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl)), m_timeout(timeout), m_shared(std::make_shared<Shared>()) {
    if (!m_baseUrl.empty() && m_baseUrl.back() == '/') m_baseUrl.pop_back();  // the paths bring their own
    m_thread = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
    {
        // The lock keeps the worker from missing the stop between testing its condition and going
        // to sleep, and keeps `client` valid for stop(), as Run clears it under the same mutex
        // before its client goes. The join waits until the lock is released, since Run needs the
        // mutex to leave.
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->alive = false;
        m_shared->queue.clear();
        // The request on the wire ends now (its socket is shut), not at its time limit.
        if (m_shared->client) m_shared->client->stop();
    }
    m_shared->wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

int HttpWorker::Pending() { return g_pending.load(); }

void HttpWorker::Post(const std::string& path, nlohmann::json body, const std::string& ticket, Completion completion) {
    // Invalid UTF-8 in the body is replaced instead of making dump throw. The text is built before
    // the lock is taken, so the worker is held up only for the queueing.
    Request request{path, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), ticket,
                    std::move(completion)};
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->queue.emplace_back(std::move(request), std::make_shared<PendingToken>());
    }
    m_shared->wake.notify_one();
}

void HttpWorker::Run() {
    httplib::Client client(m_baseUrl);
    // The limit is split as the client wants it: 2500 ms becomes 2 s and 500000 us. It holds for
    // connecting, reading and writing separately, not for their sum.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(m_timeout - seconds);
    client.set_connection_timeout(seconds.count(), micros.count());
    client.set_read_timeout(seconds.count(), micros.count());
    client.set_write_timeout(seconds.count(), micros.count());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // HTTPS: the server's certificate and host name are checked against the system's authorities.
    client.enable_server_certificate_verification(true);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->client = &client;
    }
    for (;;) {
        std::pair<Request, std::shared_ptr<PendingToken>> next;
        {
            std::unique_lock lock(m_shared->mutex);
            // The condition is tested before sleeping, so a request queued earlier is not missed.
            // The lock ends with this block, so Post does not wait for the network.
            m_shared->wake.wait(lock, [&] { return m_shared->stopping || !m_shared->queue.empty(); });
            if (m_shared->stopping) break;
            next = std::move(m_shared->queue.front());
            m_shared->queue.pop_front();
        }
        Request& request = next.first;
        httplib::Headers headers;
        if (!request.ticket.empty()) headers.emplace("X-Authorization", request.ticket);
        Response response;
        if (!client.is_valid()) {
            response.transport = "the server address cannot be used";
        } else if (auto result = client.Post(request.path, headers, request.body, "application/json")) {
            response.status = result->status;
            // With exceptions off, text that is not JSON gives a discarded value; it is no object,
            // so ok() is false.
            response.body = nlohmann::json::parse(result->body, nullptr, false);
        } else {
            response.transport = httplib::to_string(result.error());
        }
        // The answer goes to the main thread; a worker destroyed meanwhile drops it there.
        std::shared_ptr<Shared> shared = m_shared;
        std::shared_ptr<PendingToken> token = next.second;
        MainThreadDispatcher::Post(
            [shared, token, completion = std::move(request.completion), response = std::move(response)] {
                // Released before the completion runs, so a completion that asks Pending() does
                // not count itself. alive is tested here, on the main thread, because the worker
                // may be destroyed while the answer waits in the dispatcher.
                token->Release();
                if (shared->alive && completion) completion(response);
            });
    }
    std::lock_guard lock(m_shared->mutex);
    m_shared->client = nullptr;
}

// --- addresses ---------------------------------------------------------------------------

namespace {
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as four decimal parts
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 1, digits = 0;
    for (size_t i = 4; i < host.size(); ++i) {
        if (host[i] == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (host[i] >= '0' && host[i] <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}
}  // namespace

bool IsUsableServerUrl(const std::string& url, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "\"" + url + "\" is not a server address (" + why + "); use http://HOST:PORT or https://HOST:PORT";
        return false;
    };
    std::string rest;
    const bool plain = url.rfind("http://", 0) == 0;
    if (plain) rest = url.substr(7);
    else if (url.rfind("https://", 0) == 0) rest = url.substr(8);
    else return fail("it must begin with http:// or https://");
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty()) return fail("no host");
    if (rest.find_first_of("/?#@ \t\r\n") != std::string::npos)
        return fail("only a host and a port may follow the scheme");
    std::string host = rest, port;
    // Brackets are handled first because an IPv6 address holds colons itself. They stay part of
    // `host`, which is why the later tests compare with "[::1]" and "[]".
    if (rest.front() == '[') {  // [::1]:8787
        const size_t close = rest.find(']');
        if (close == std::string::npos) return fail("an IPv6 host needs its closing ']'");
        host = rest.substr(0, close + 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return fail("a port follows the host after ':'");
            port = after.substr(1);
            if (port.empty()) return fail("an empty port");
        }
    } else if (const size_t colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (port.empty()) return fail("an empty port");
    }
    if (host.empty() || host == "[]") return fail("no host");
    if (!port.empty()) {
        // The length and digit tests come first so that std::stoi cannot throw: at most 99999
        // reaches it, and 65536 is then refused by the range. An address without a port is
        // accepted.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return fail("the port is not a number");
        const int p = std::stoi(port);
        if (p < 1 || p > 65535) return fail("the port is outside 1..65535");
    }
    // The sign-ins carry the device id and the game-services secret: in the clear
    // they may only travel inside this machine.
    if (plain && !IsLoopbackHost(host))
        return fail("plain http is only for this machine (127.0.0.1, localhost, [::1]); another host needs https://");
    return true;
}

}  // namespace quorvane
