// The backend's figures, each beside its reference, in one run:
//  1. a bare hello-world on the same HTTP layer, "AddCoin" over HTTP (the
//     video reward: a read and a write of the player), and raw SQLite
//     transactions doing the same writes, at 1, 16 and 200 clients;
//  2. 200 sparse players (a call every 3 to 5 s each) alone, and again while
//     1,000 idle connections and 20 byte-drip connections are held open, on
//     quorvane-server and on the bare layer.
// Prints figures only.
//   build/<dir>/quorvane_server_bench [seconds-of-sparse-play] [calls-per-client]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "server/Clock.h"
#include "server/Db.h"
#include "server/Http.h"
#include "server/Schema.h"
#include "tests/server/support/ServerHarness.h"

using namespace qvtest;
using Clock = std::chrono::steady_clock;

bool RunReplayCheckBench();

namespace {

struct Figures {
    double seconds = 0;
    std::vector<double> latenciesMs;
    int failures = 0;
};

double Percentile(std::vector<double> l, double p) {
    if (l.empty()) return 0;
    std::sort(l.begin(), l.end());
    return l[std::min(l.size() - 1, static_cast<size_t>(p * static_cast<double>(l.size())))];
}

void Print(const std::string& what, const Figures& f) {
    const double ops = static_cast<double>(f.latenciesMs.size());
    std::printf("%-58s %7.0f ops %7.2f s %9.0f ops/s  p50 %7.2f ms  p99 %7.2f ms  errors %d\n", what.c_str(), ops, f.seconds,
                ops / f.seconds, Percentile(f.latenciesMs, 0.5), Percentile(f.latenciesMs, 0.99), f.failures);
}

template <class Op>
Figures RunThreads(int threads, int perThread, Op op) {
    Figures f;
    std::vector<std::vector<double>> lat(static_cast<size_t>(threads));
    std::atomic<int> failures{0};
    std::vector<std::thread> ts;
    std::vector<decltype(op.Begin(0))> states;
    for (int t = 0; t < threads; ++t) states.push_back(op.Begin(t));
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        ts.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const auto a = Clock::now();
                if (!op.Run(states[static_cast<size_t>(t)], t, i)) ++failures;
                lat[static_cast<size_t>(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            }
        });
    for (auto& t : ts) t.join();
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& v : lat) f.latenciesMs.insert(f.latenciesMs.end(), v.begin(), v.end());
    f.failures = failures;
    return f;
}

// The same HTTP layer answering a fixed JSON text, in this process.
class HelloServer {
public:
    HelloServer()
        : m_http(Options(), [](const qvserver::HttpRequest&) {
              qvserver::HttpResponse r;
              r.body = R"({"code":200,"status":"OK","data":{"hello":"world"}})";
              return r;
          },
                 [](int status, const qvserver::HttpRequest&) {
                     qvserver::HttpResponse r;
                     r.status = status;
                     return r;
                 },
                 nullptr) {
        m_port = m_http.Listen("127.0.0.1", 0);
        m_thread = std::thread([this] { m_http.Run(); });
    }
    ~HelloServer() {
        m_http.Stop();
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    static qvserver::HttpOptions Options() {
        qvserver::HttpOptions o;
        o.maxConnectionsPerAddress = 0;
        o.workers = 16;
        return o;
    }
    qvserver::HttpServer m_http;
    int m_port = 0;
    std::thread m_thread;
};

struct HttpOp {
    int port;
    const std::vector<std::string>* tickets;  // none: the hello-world
    std::unique_ptr<ApiClient> Begin(int) const { return std::make_unique<ApiClient>(port); }
    bool Run(std::unique_ptr<ApiClient>& api, int t, int) const {
        if (!tickets) return api->Post("/hello", Json::object()).status == 200;
        return api->Call((*tickets)[static_cast<size_t>(t) % tickets->size()], "AddCoin", {{"coin", 40}}).status == 200;
    }
};

// The writes of one "AddCoin" video reward straight into SQLite: one
// transaction reading the player and updating the balance and the credit.
struct RawOp {
    qvserver::Database* db;
    int players;
    int Begin(int) const { return 0; }
    bool Run(int&, int t, int) const {
        const std::string id = "P" + std::to_string(t % players);
        db->Transaction([&](qvserver::DbConn& c) {
            c.Query("SELECT subject FROM sessions WHERE ticket_hash = ? AND kind = ? AND expires_at > ?", {id, std::string("client"), int64_t(0)});
            c.Query("SELECT coins, level, exp, video_credit FROM players WHERE id = ?", {id});
            c.Exec("UPDATE players SET coins = coins + ?, video_credit = video_credit - 1, last_video_at = ? WHERE id = ?",
                   {int64_t(40), int64_t(0), id});
        });
        return true;
    }
};

// Connections that are held open and send nothing, and ones that send a
// request a byte a second and never finish it (each opened again when the
// server closes it at its deadline).
class Loiterers {
public:
    Loiterers(int port, int idle, int drips) : m_port(port) {
        for (int i = 0; i < idle; ++i) m_idle.push_back(std::make_unique<RawConnection>(port));
        for (int i = 0; i < drips; ++i) m_drips.push_back(std::make_unique<RawConnection>(port));
        m_thread = std::thread([this] {
            const std::string request = HttpPost("/Client/GetTime", "{}");
            size_t at = 0;
            while (!m_stop) {
                for (auto& d : m_drips)
                    if (!d->Send(std::string(1, request[at % (request.size() - 4)]))) d = std::make_unique<RawConnection>(m_port);
                ++at;
                for (int i = 0; i < 10 && !m_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~Loiterers() {
        m_stop = true;
        m_thread.join();
    }
    int Open() const {
        int n = 0;
        for (const auto& c : m_idle) n += c->Connected();
        return n;
    }

private:
    int m_port;
    std::vector<std::unique_ptr<RawConnection>> m_idle, m_drips;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Players that each make a call every 3 to 5 s for `seconds`, on connections kept alive.
Figures SparsePlayers(int port, const std::vector<std::string>* tickets, int players, double seconds) {
    Figures f;
    std::vector<std::vector<double>> lat(static_cast<size_t>(players));
    std::atomic<int> failures{0};
    std::vector<std::thread> ts;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (int p = 0; p < players; ++p)
        ts.emplace_back([&, p] {
            ApiClient api(port, 10);
            std::mt19937 rng(static_cast<unsigned>(p));
            // The first calls spread over the first interval.
            auto next = start + std::chrono::milliseconds(rng() % 3000);
            while (next < end) {
                std::this_thread::sleep_until(next);
                const auto a = Clock::now();
                Reply r = tickets ? api.Post("/Client/GetTime", Json::object(), (*tickets)[static_cast<size_t>(p) % tickets->size()])
                                  : api.Post("/hello", Json::object());
                if (r.status != 200) ++failures;
                lat[static_cast<size_t>(p)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                next = a + std::chrono::milliseconds(3000 + rng() % 2001);
            }
        });
    for (auto& t : ts) t.join();
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& v : lat) f.latenciesMs.insert(f.latenciesMs.end(), v.begin(), v.end());
    f.failures = failures;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const double sparseSeconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 15.0;
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    // A thousand connections and more need as many descriptors.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    const std::string dir = MakeTempDir("qvbench");
    std::ofstream(dir + "/title.json") << R"({"StartingCoins": 100000000, "SecretHashIterations": 1000})";
    std::string error;
    auto server = ServerProcess::Start({"--db", "sqlite:" + dir + "/server.sqlite3", "--title-config", dir + "/title.json", "--rate-ip", "0",
                                        "--rate-player", "0", "--rate-new-accounts", "0", "--max-connections-per-ip", "0"},
                                       dir + "/server.log", &error);
    if (!server) {
        std::fprintf(stderr, "server_bench: %s\n", error.c_str());
        return 1;
    }
    HelloServer hello;
    constexpr int kPlayers = 200;
    std::vector<std::string> tickets;
    {
        ApiClient api(server->Port());
        for (int c = 0; c < kPlayers; ++c) {
            Reply r = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin("bench-" + std::to_string(c)));
            if (r.status != 200) {
                std::fprintf(stderr, "server_bench: login failed: %s\n", r.body.dump().c_str());
                return 1;
            }
            tickets.push_back(r.data()["SessionTicket"]);
        }
    }
    // Every player has videos to be paid for: each call is a read and a write.
    {
        auto db = qvserver::Database::Open("sqlite:" + dir + "/server.sqlite3", 1);
        db->Transaction([](qvserver::DbConn& c) { c.Exec("UPDATE players SET video_credit = 1000000000"); });
    }
    auto raw = qvserver::Database::Open("sqlite:" + dir + "/raw.sqlite3", kPlayers);
    qvserver::Migrate(*raw);
    raw->Transaction([&](qvserver::DbConn& c) {
        for (int p = 0; p < kPlayers; ++p)
            c.Exec("INSERT INTO players (id, created_at, coins, level, exp, video_credit) VALUES (?, 0, 0, 1, 1, 1000000000)",
                   {"P" + std::to_string(p)});
    });

    std::printf("quorvane-server on SQLite; %d calls per client; one player per client\n", calls);
    std::printf("-- throughput: AddCoin beside the bare HTTP layer and raw SQLite writes\n");
    double bare16 = 0, addCoin16 = 0;
    for (int clients : {1, 16, 200}) {
        const int per = clients == 200 ? std::max(1, calls / 4) : calls;
        const Figures bare = RunThreads(clients, per, HttpOp{hello.Port(), nullptr});
        const Figures add = RunThreads(clients, per, HttpOp{server->Port(), &tickets});
        const Figures sql = RunThreads(clients, per, RawOp{raw.get(), kPlayers});
        Print("bare HTTP layer (hello world), " + std::to_string(clients) + " clients", bare);
        Print("AddCoin over HTTP, " + std::to_string(clients) + " clients", add);
        Print("raw SQLite AddCoin writes, " + std::to_string(clients) + " threads", sql);
        if (clients == 16) {
            bare16 = static_cast<double>(bare.latenciesMs.size()) / bare.seconds;
            addCoin16 = static_cast<double>(add.latenciesMs.size()) / add.seconds;
        }
    }
    std::printf("AddCoin at 16 clients: %.0f %% of the bare HTTP layer\n", bare16 > 0 ? 100.0 * addCoin16 / bare16 : 0.0);

    std::printf("-- %d sparse players (a call every 3-5 s) for %.0f s, alone and beside 1000 idle and 20 byte-drip connections\n",
                kPlayers, sparseSeconds);
    Print("bare HTTP layer: sparse players alone", SparsePlayers(hello.Port(), nullptr, kPlayers, sparseSeconds));
    {
        Loiterers loiter(hello.Port(), 1000, 20);
        Figures f = SparsePlayers(hello.Port(), nullptr, kPlayers, sparseSeconds);
        Print("bare HTTP layer: beside " + std::to_string(loiter.Open()) + " idle + 20 drip connections", f);
    }
    Print("quorvane-server GetTime: sparse players alone", SparsePlayers(server->Port(), &tickets, kPlayers, sparseSeconds));
    {
        Loiterers loiter(server->Port(), 1000, 20);
        Figures f = SparsePlayers(server->Port(), &tickets, kPlayers, sparseSeconds);
        Print("quorvane-server GetTime: beside " + std::to_string(loiter.Open()) + " idle + 20 drip connections", f);
    }
    server->Terminate();
    raw.reset();
    RemoveTree(dir);
    // A result confirmed by playing its replay (bench/server_replay_bench.cpp).
    return RunReplayCheckBench() ? 0 : 1;
}
