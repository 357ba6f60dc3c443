// Throughput of the backend's cloud functions over loopback HTTP, beside raw
// SQLite transactions doing the same writes, in one run. Prints figures only.
//   build/<dir>/quorvane_server_bench [clients] [calls-per-client]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "server/Clock.h"
#include "server/Db.h"
#include "server/Schema.h"
#include "tests/server/support/ServerHarness.h"

using namespace qvtest;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double seconds = 0;
    std::vector<double> latenciesMs;
    int failures = 0;
};

void Print(const char* what, int64_t ops, const Figures& f) {
    std::vector<double> l = f.latenciesMs;
    std::sort(l.begin(), l.end());
    auto pct = [&](double p) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<size_t>(p * static_cast<double>(l.size())))]; };
    std::printf("%-44s %8lld ops %8.2f s %10.0f ops/s   p50 %6.2f ms  p99 %6.2f ms  failures %d\n", what, static_cast<long long>(ops), f.seconds,
                static_cast<double>(ops) / f.seconds, pct(0.5), pct(0.99), f.failures);
}

template <class Op>
Figures RunThreads(int threads, int perThread, Op op) {
    Figures f;
    std::vector<std::vector<double>> lat(static_cast<size_t>(threads));
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t)
        ts.emplace_back([&, t] {
            auto state = op.Begin(t);
            for (int i = 0; i < perThread; ++i) {
                const auto a = Clock::now();
                if (!op.Run(state, t, i)) ++failures;
                lat[static_cast<size_t>(t)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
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
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    const std::string dir = MakeTempDir("qvbench");
    std::ofstream(dir + "/title.json") << R"({"StartingCoins": 100000000, "SecretHashIterations": 1000})";
    std::string error;
    auto server = ServerProcess::Start({"--db", "sqlite:" + dir + "/server.sqlite3", "--title-config", dir + "/title.json", "--rate-ip", "0",
                                        "--rate-player", "0", "--threads", std::to_string(std::max(clients, 4))},
                                       dir + "/server.log", &error);
    if (!server) {
        std::fprintf(stderr, "server_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvane-server on SQLite, %d clients x %d calls, one player per client\n", clients, calls);
    std::vector<std::string> tickets;
    {
        ApiClient api(server->Port());
        for (int c = 0; c < clients; ++c) {
            Reply r = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin("bench-" + std::to_string(c)));
            if (r.status != 200) {
                std::fprintf(stderr, "server_bench: login failed: %s\n", r.body.dump().c_str());
                return 1;
            }
            tickets.push_back(r.data()["SessionTicket"]);
        }
    }

    struct HttpOp {
        int port;
        const std::vector<std::string>* tickets;
        std::string function;
        std::function<Json(int)> args;
        std::unique_ptr<ApiClient> Begin(int) const { return std::make_unique<ApiClient>(port); }
        bool Run(std::unique_ptr<ApiClient>& api, int t, int i) const {
            const std::string& ticket = (*tickets)[static_cast<size_t>(t)];
            Json a = args(i);
            // A result names the game that startGame opened.
            if (function == "gameResultProc") {
                Reply start = api->Call(ticket, "startGame", {{"mode", 0}});
                if (start.status != 200) return false;
                a["gameId"] = start.data()["FunctionResult"]["gameId"];
            }
            return api->Call(ticket, function, a).status == 200;
        }
    };
    const int64_t ops = static_cast<int64_t>(clients) * calls;
    Print("cloud function AddCoin (HTTP)", ops,
          RunThreads(clients, calls, HttpOp{server->Port(), &tickets, "AddCoin", [](int) { return Json{{"coin", 0}}; }}));
    Print("startGame + gameResultProc (HTTP)", ops,
          RunThreads(clients, calls, HttpOp{server->Port(), &tickets, "gameResultProc",
                                            [](int) { return Json{{"coin", 0}, {"bossIds", Json::array()}, {"addExpRatio", 0}}; }}));
    server->Terminate();

    // The same writes straight into SQLite: per call one transaction that
    // reads the player and updates the balance (AddCoin), or reads it, the
    // items, and updates level, experience and coins (gameResultProc).
    auto db = qvserver::Database::Open("sqlite:" + dir + "/raw.sqlite3", clients);
    qvserver::Migrate(*db);
    db->Transaction([&](qvserver::DbConn& c) {
        for (int p = 0; p < clients; ++p)
            c.Exec("INSERT INTO players (id, created_at, coins, level, exp) VALUES (?, 0, 0, 1, 1)", {"P" + std::to_string(p)});
    });
    struct RawOp {
        qvserver::Database* db;
        bool result;
        int Begin(int) const { return 0; }
        bool Run(int&, int t, int i) const {
            const std::string id = "P" + std::to_string(t);
            db->Transaction([&](qvserver::DbConn& c) {
                auto row = c.Query("SELECT coins, level, exp FROM players WHERE id = ?", {id});
                if (result) {
                    c.Query("SELECT item_id FROM player_items WHERE player_id = ?", {id});
                    c.Exec("UPDATE players SET coins = coins + ?, level = ?, exp = ?, video_credit = 1 WHERE id = ?",
                           {int64_t(3), row[0].Int(1), row[0].Int(2) + 40, id});
                } else {
                    c.Exec("UPDATE players SET coins = coins + ? WHERE id = ?", {int64_t(1 + i % 7), id});
                }
            });
            return true;
        }
    };
    Print("raw SQLite transaction, AddCoin writes", ops, RunThreads(clients, calls, RawOp{db.get(), false}));
    Print("raw SQLite transaction, gameResultProc writes", ops, RunThreads(clients, calls, RawOp{db.get(), true}));
    db.reset();
    RemoveTree(dir);
    return 0;
}
