#include "server/Http.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace qvserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

std::string HttpRequest::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return "";
}

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

class Session;

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    HttpOptions options;
    Handler handler;
    Refusal refusal;
    Logger logger;
    net::io_context ioc;
    std::optional<tcp::acceptor> acceptor;
    std::unique_ptr<net::thread_pool> workers;
    std::atomic<bool> stopping{false};

    std::mutex mutex;  // guards the counts and the session list
    std::unordered_map<std::string, int> perAddress;
    int connections = 0;
    std::unordered_set<Session*> sessions;

    bool Trusted(const std::string& address) const {
        return std::find(options.trustedProxies.begin(), options.trustedProxies.end(), address) !=
               options.trustedProxies.end();
    }
    void Accept();
    // Counts a connection of `address` in; false when a limit is reached.
    bool Admit(const std::string& address, bool trusted) {
        std::lock_guard lock(mutex);
        if (connections >= options.maxConnections) return false;
        int& n = perAddress[address];
        if (!trusted && options.maxConnectionsPerAddress > 0 && n >= options.maxConnectionsPerAddress) {
            if (n == 0) perAddress.erase(address);
            return false;
        }
        ++n;
        ++connections;
        return true;
    }
    void Leave(const std::string& address, Session* s) {
        std::lock_guard lock(mutex);
        --connections;
        if (--perAddress[address] <= 0) perAddress.erase(address);
        sessions.erase(s);
    }
};

// One connection: waits for a request (idle), reads it whole under its
// deadline, hands it to a worker, writes the answer, and goes round again
// while the connection is kept alive.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server, std::string peer, bool trusted)
        : m_stream(std::move(socket)), m_server(std::move(server)), m_peer(std::move(peer)), m_trusted(trusted) {}
    ~Session() { m_server->Leave(m_peer, this); }

    void Start() {
        {
            std::lock_guard lock(m_server->mutex);
            m_server->sessions.insert(this);
        }
        WaitForRequest();
    }
    // Closes the connection if it is waiting for a request (on the connection's strand).
    void CloseIfIdle() {
        net::post(m_stream.get_executor(), [self = shared_from_this()] {
            if (self->m_idle) self->Close();
        });
    }

private:
    const HttpOptions& Opt() const { return m_server->options; }

    void WaitForRequest() {
        m_idle = true;
        if (m_server->stopping) return Close();
        // Bytes of a next request may already be here.
        if (m_buffer.size() > 0) return ReadHeader();
        m_stream.expires_after(Opt().idleTimeout);
        m_stream.async_read_some(m_buffer.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
            self->m_buffer.commit(n);
            // A connection closed meanwhile (the server stopping) takes no
            // request, even one whose bytes had come.
            if (ec || self->m_closed) return self->Close();
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        m_idle = false;
        m_start = SteadyClock::now();
        // One deadline for the whole request, however its bytes arrive.
        m_stream.expires_after(Opt().requestTimeout);
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(Opt().maxHeader));
        m_parser->body_limit(Opt().maxBody);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (m_closed) return;
        if (ec) return Failed(ec);
        // A body over the limit is not read: the answer says so and the
        // connection closes, so nothing of it is taken for a next request.
        if (const auto length = m_parser->content_length(); length && *length > Opt().maxBody) return Refuse(413);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code e, size_t) { self->OnBody(e); });
    }

    void OnBody(beast::error_code ec) {
        if (m_closed) return;
        if (ec) return Failed(ec);
        m_stream.expires_never();  // the workers' time is not the client's
        m_request = MakeRequest();
        m_keepAlive = m_parser->get().keep_alive();
        auto server = m_server;
        // The I/O threads keep running while a worker has the request, so
        // that its answer is written even when everything else has stopped.
        net::post(*server->workers, [self = shared_from_this(), server, busy = net::make_work_guard(server->ioc)] {
            HttpResponse response;
            try {
                response = server->handler(self->m_request);
            } catch (...) { response = server->refusal(500, self->m_request); }
            net::post(self->m_stream.get_executor(),
                      [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
        });
    }

    // A request that could not be read: a timeout or a closed connection ends
    // it quietly; a malformed or too large one is answered, and the
    // connection closes.
    void Failed(beast::error_code ec) {
        if (ec == http::error::body_limit) return Refuse(413);
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Refuse(431);
        // A request the parser could not read is answered; a connection that
        // closed or ran out of time (the stream is closed then) just ends.
        if (ec != http::error::end_of_stream && ec.category() == beast::error_code(http::error::bad_method).category())
            return Refuse(400);
        Close();
    }

    void Refuse(int status) {
        m_request = MakeRequest();
        m_keepAlive = false;
        Write(m_server->refusal(status, m_request));
    }

    HttpRequest MakeRequest() {
        HttpRequest r;
        const auto& msg = m_parser->get();
        r.method = std::string(msg.method_string());
        const std::string target(msg.target());
        const size_t q = target.find('?');
        r.path = target.substr(0, q);
        if (q != std::string::npos) r.query = target.substr(q + 1);
        for (const auto& field : msg)
            r.headers.emplace_back(Lower(std::string(field.name_string())), std::string(field.value()));
        if (m_parser->is_done()) r.body = msg.body();
        r.peer = m_peer;
        r.client = m_peer;
        if (m_trusted) {
            // The proxy's own record of its client: X-Real-IP, else the last
            // X-Forwarded-For entry (the one the proxy appended).
            std::string named = Trim(r.Header("x-real-ip"));
            if (named.empty()) {
                const std::string chain = r.Header("x-forwarded-for");
                const size_t comma = chain.rfind(',');
                named = Trim(comma == std::string::npos ? chain : chain.substr(comma + 1));
            }
            if (!named.empty() && named.size() <= 64) r.client = named;
        }
        return r;
    }

    void Write(HttpResponse response) {
        m_response = std::move(response);
        m_out = {};
        m_out.version(11);
        m_out.result(static_cast<unsigned>(m_response.status));
        m_out.set(http::field::server, "quorvane-server");
        if (!m_response.contentType.empty()) m_out.set(http::field::content_type, m_response.contentType);
        for (const auto& [k, v] : m_response.headers) m_out.set(k, v);
        const bool keep = m_keepAlive && !m_server->stopping;
        m_out.keep_alive(keep);
        if (m_response.headOnly) {
            m_out.content_length(m_response.body.size());
        } else {
            m_out.body() = std::move(m_response.body);
            m_out.prepare_payload();
        }
        m_stream.expires_after(Opt().writeTimeout);
        http::async_write(m_stream, m_out, [self = shared_from_this(), keep](beast::error_code ec, size_t) {
            const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - self->m_start).count();
            if (self->m_server->logger) self->m_server->logger(self->m_request, self->m_response, ms);
            if (ec || !keep) return self->Close();
            self->WaitForRequest();
        });
    }

    void Close() {
        m_idle = false;
        m_closed = true;
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    std::shared_ptr<HttpServer::Impl> m_server;
    std::string m_peer;
    bool m_trusted;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    HttpRequest m_request;
    HttpResponse m_response;
    http::response<http::string_body> m_out;
    bool m_keepAlive = false;
    bool m_idle = false;
    bool m_closed = false;
    SteadyClock::time_point m_start = SteadyClock::now();
};

void HttpServer::Impl::Accept() {
    acceptor->async_accept(
        net::make_strand(ioc), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !self->acceptor->is_open()) return;
            if (!ec) {
                beast::error_code e;
                const auto endpoint = socket.remote_endpoint(e);
                if (!e) {
                    const std::string address = endpoint.address().to_string();
                    const bool trusted = self->Trusted(address);
                    if (!self->stopping && self->Admit(address, trusted)) {
                        socket.set_option(tcp::no_delay(true), e);
                        std::make_shared<Session>(std::move(socket), self, address, trusted)->Start();
                    } else {
                        // Over a limit: the connection is closed at once.
                        socket.close(e);
                    }
                }
            } else if (ec == net::error::no_descriptors) {
                // Out of descriptors: wait a moment rather than spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            self->Accept();
        });
}

HttpServer::HttpServer(HttpOptions options, Handler handler, Refusal refusal, Logger logger)
    : m_impl(std::make_shared<Impl>()) {
    m_impl->options = std::move(options);
    m_impl->handler = std::move(handler);
    m_impl->refusal = std::move(refusal);
    m_impl->logger = std::move(logger);
    m_impl->workers = std::make_unique<net::thread_pool>(static_cast<size_t>(std::max(1, m_impl->options.workers)));
}

HttpServer::~HttpServer() {
    Stop();
    m_impl->ioc.stop();
    m_impl->workers->join();
}

int HttpServer::Listen(const std::string& host, int port) {
    beast::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ": not an IP address");
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = m_impl->acceptor.emplace(m_impl->ioc);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    return acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    m_impl->Accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < std::max(1, m_impl->options.ioThreads); ++i)
        threads.emplace_back([this] { m_impl->ioc.run(); });
    m_impl->ioc.run();
    for (auto& t : threads) t.join();
    // Every connection has ended: the workers have nothing left to answer.
    m_impl->workers->join();
}

void HttpServer::Stop() {
    auto impl = m_impl;
    if (impl->stopping.exchange(true)) return;
    net::post(impl->ioc, [impl] {
        beast::error_code ec;
        if (impl->acceptor) impl->acceptor->close(ec);
        std::vector<std::shared_ptr<Session>> open;
        {
            std::lock_guard lock(impl->mutex);
            for (Session* s : impl->sessions)
                if (auto p = std::shared_ptr<Session>(s->weak_from_this().lock())) open.push_back(std::move(p));
        }
        for (auto& s : open) s->CloseIfIdle();
    });
}

}  // namespace qvserver
