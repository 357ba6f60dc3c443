// HttpWorker in the page (the web build compiles this instead of
// game/online/HttpWorker.cpp): the same queue, one request after the other,
// each with its time limit and no retry, sent with the browser's fetch
// (emscripten's Fetch, on the main thread; no thread, so the page needs no
// special headers). The browser calls back in a later task; the answer then
// goes through MainThreadDispatcher like the desktop worker's, so completions
// run in the frame loop, in order. The server is the page's own origin.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "game/online/HttpWorker.h"
#include "game/online/MainThreadDispatcher.h"

namespace quorvane {

namespace {

int g_pending = 0;  // the page has one thread: a plain count

// One answer counted as pending until its completion has run or was dropped
// (the main-thread queue cleared at shutdown).
class PendingToken {
public:
    ~PendingToken() { Release(); }
    void Release() {
        if (!m_released) --g_pending;
        m_released = true;
    }

private:
    bool m_released = false;
};

const nlohmann::json& NullJson() {
    static const nlohmann::json null;
    return null;
}

std::string Text(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return "";
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : "";
}

// The page's own origin ("http://192.168.1.20:8787"), "" outside a page.
// The JavaScript in the macro is not C++: clang-format would split its "!==".
// clang-format off
EM_JS(char*, qv_page_origin, (), {
    var origin = (typeof location !== "undefined" && location.origin) ? location.origin : "";
    return allocateUTF8(origin);
});
// clang-format on

std::string PageOrigin() {
    char* text = qv_page_origin();
    std::string origin = text ? text : "";
    std::free(text);
    return origin;
}

}  // namespace

// --- responses (as the desktop worker reads them) -----------------------------------------

bool HttpWorker::Response::ok() const {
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

struct HttpWorker::Shared : std::enable_shared_from_this<HttpWorker::Shared> {
    std::deque<Request> queue;
    emscripten_fetch_t* onTheWire = nullptr;
    Completion current;  // the completion of the request on the wire
    bool alive = true;   // false once the worker is destroyed
    // What the fetch on the wire sends, kept until it ends.
    std::string url, body, ticket;
    const char* headers[5] = {};
    std::string baseUrl;
    unsigned long timeoutMs = 5000;

    // Starts the next queued request when none is on the wire.
    void SendNext() {
        if (!alive || onTheWire || queue.empty()) return;
        Request request = std::move(queue.front());
        queue.pop_front();
        url = baseUrl + request.path;
        body = std::move(request.body);
        ticket = std::move(request.ticket);
        current = std::move(request.completion);
        headers[0] = "Content-Type";
        headers[1] = "application/json";
        headers[2] = ticket.empty() ? nullptr : "X-Authorization";
        headers[3] = ticket.empty() ? nullptr : ticket.c_str();
        headers[4] = nullptr;

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "POST");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = timeoutMs;
        attr.requestHeaders = headers;
        attr.requestData = body.data();
        attr.requestDataSize = body.size();
        attr.onsuccess = &Shared::OnDone;
        attr.onerror = &Shared::OnDone;
        // The fetch holds the worker's state until it ends (or the worker drops it).
        attr.userData = new std::shared_ptr<Shared>(shared_from_this());
        onTheWire = emscripten_fetch(&attr, url.c_str());
    }

    // The browser's answer (or its failure), in a later task than the request.
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* holder = static_cast<std::shared_ptr<Shared>*>(fetch->userData);
        if (!holder) {  // the worker went away and dropped it
            emscripten_fetch_close(fetch);
            return;
        }
        std::shared_ptr<Shared> shared = std::move(*holder);
        delete holder;
        Response response;
        if (fetch->status == 0) {
            response.transport = "the server cannot be reached";
        } else {
            response.status = fetch->status;
            const size_t size = fetch->data ? static_cast<size_t>(fetch->numBytes) : 0;
            response.body = nlohmann::json::parse(std::string(fetch->data ? fetch->data : "", size), nullptr, false);
        }
        emscripten_fetch_close(fetch);
        shared->onTheWire = nullptr;
        Completion completion = std::move(shared->current);
        // The completion runs in the frame loop, as the desktop worker's does.
        auto token = std::make_shared<PendingToken>();
        MainThreadDispatcher::Post([shared, token, completion = std::move(completion), response = std::move(response)] {
            token->Release();
            if (shared->alive && completion) completion(response);
        });
        shared->SendNext();
    }
};

HttpWorker::HttpWorker(std::string baseUrl, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl)), m_timeout(timeout), m_shared(std::make_shared<Shared>()) {
    if (!m_baseUrl.empty() && m_baseUrl.back() == '/') m_baseUrl.pop_back();  // the paths bring their own
    m_shared->baseUrl = m_baseUrl;
    m_shared->timeoutMs = static_cast<unsigned long>(m_timeout.count());
}

HttpWorker::~HttpWorker() {
    m_shared->alive = false;
    g_pending -= static_cast<int>(m_shared->queue.size());
    m_shared->queue.clear();
    // The request on the wire ends now; its completion is never called.
    if (emscripten_fetch_t* fetch = m_shared->onTheWire) {
        m_shared->onTheWire = nullptr;
        delete static_cast<std::shared_ptr<Shared>*>(fetch->userData);
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        --g_pending;
    }
}

int HttpWorker::Pending() { return g_pending; }

void HttpWorker::Post(const std::string& path, nlohmann::json body, const std::string& ticket, Completion completion) {
    m_shared->queue.push_back(Request{path, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), ticket,
                                      std::move(completion)});
    ++g_pending;
    m_shared->SendNext();
}

void HttpWorker::Run() {}  // no thread in the page: Shared::SendNext and the fetch's answers do its work

// --- addresses ---------------------------------------------------------------------------

// In the page the game speaks only to the server that served the page: its
// origin, whatever its scheme (the page itself came over the same channel).
bool IsUsableServerUrl(const std::string& url, std::string* error) {
    std::string want = PageOrigin();
    std::string have = url;
    if (!have.empty() && have.back() == '/') have.pop_back();
    if (!want.empty() && have == want) return true;
    if (error) *error = "\"" + url + "\" is not this page's server (" + (want.empty() ? "no page" : want) + ")";
    return false;
}

}  // namespace quorvane
