// The backend's figures, each beside its reference, in one run:
//  1. a bare hello-world on the same HTTP layer, "AddCoin" over HTTP (the
//     video reward: a read and a write of the player), and raw SQLite
//     transactions doing the same writes, at 1, 16 and 200 clients, in five
//     rounds that take turns (so a moment of load elsewhere on the machine
//     falls on each alike), the median round of each printed;
//  2. AddCoin at 16 clients again while one client has a 7-minute game's
//     replay checked over and over (a report that claims other coins than the
//     game took: played to its end, then refused);
//  3. 200 sparse players (a call every 3 to 5 s each) alone, and again while
//     1,000 idle connections and 20 byte-drip connections are held open, on
//     quorvane-server and on the bare layer.
// Prints figures only.
//   build/<dir>/quorvane_server_bench [seconds-of-sparse-play] [calls-per-client]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "game/replay/Replay.h"
#include "server/Clock.h"
#include "server/Db.h"
#include "server/Http.h"
#include "server/Schema.h"
#include "tests/server/support/ServerHarness.h"
#include "tests/support/SimPipe.h"

using namespace qvtest;
using Clock = std::chrono::steady_clock;

bool RunReplayCheckBench();

namespace {

// Starts a server process on a scratch SQLite file, logs in one player per client and times two
// cloud functions over HTTP, then does comparable writes directly on a second database in the same
// directory. RunThreads is the load generator for both halves: it takes an operation whose Begin
// makes a thread's own state and whose Run does one call and reports success, and it returns the
// Figures that Print turns into a line. The server is terminated before the raw half starts, so it
// does not compete for the machine.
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

double Rate(const Figures& f) { return f.seconds > 0 ? static_cast<double>(f.latenciesMs.size()) / f.seconds : 0; }

// The round of median throughput.
Figures Median(std::vector<Figures> rounds) {
    std::sort(rounds.begin(), rounds.end(), [](const Figures& a, const Figures& b) { return Rate(a) < Rate(b); });
    return rounds[rounds.size() / 2];
}

void Print(const std::string& what, const Figures& f) {
    const double ops = static_cast<double>(f.latenciesMs.size());
    std::printf("%-58s %7.0f ops %7.2f s %9.0f ops/s  p50 %7.2f ms  p99 %7.2f ms  errors %d\n", what.c_str(), ops,
                f.seconds, ops / f.seconds, Percentile(f.latenciesMs, 0.5), Percentile(f.latenciesMs, 0.99),
                f.failures);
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
                lat[static_cast<size_t>(t)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - a).count());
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
        : m_http(
              Options(),
              [](const qvserver::HttpRequest&) {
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
            c.Query("SELECT subject FROM sessions WHERE ticket_hash = ? AND kind = ? AND expires_at > ?",
                    {id, std::string("client"), int64_t(0)});
            c.Query("SELECT coins, level, exp, video_credit FROM players WHERE id = ?", {id});
            c.Exec(
                "UPDATE players SET coins = coins + ?, video_credit = video_credit - 1, last_video_at = ? WHERE id = ?",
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
                    if (!d->Send(std::string(1, request[at % (request.size() - 4)])))
                        d = std::make_unique<RawConnection>(m_port);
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
constexpr int kRounds = 5;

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
                Reply r = tickets ? api.Post("/Client/GetTime", Json::object(),
                                             (*tickets)[static_cast<size_t>(p) % tickets->size()])
                                  : api.Post("/hello", Json::object());
                if (r.status != 200) ++failures;
                lat[static_cast<size_t>(p)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - a).count());
                next = a + std::chrono::milliseconds(3000 + rng() % 2001);
            }
        });
    for (auto& t : ts) t.join();
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& v : lat) f.latenciesMs.insert(f.latenciesMs.end(), v.begin(), v.end());
    f.failures = failures;
    return f;
}

// `quorvane sim` as a child process: a request line in, a response line out.
class Sim {
public:
    explicit Sim(const std::vector<std::string>& args) : m_sim(QV_GAME_BINARY, args, "") {}
    // The answer to one request (null when the sim is gone).
    nlohmann::json Request(const nlohmann::json& request) {
        std::string answer;
        if (!m_sim.Exchange(request.dump(), answer)) return nullptr;
        return nlohmann::json::parse(answer, nullptr, false);
    }

private:
    testing_support::SimPipe m_sim;
};

// A classic game of the built-in player that the sim plays signed in to the
// server at `port` (data in `dir`), lost on purpose past stage 95: its game id,
// its replay, the level and experience it was played at, and a session ticket
// of its player (signed in again through its game-services account).
struct SignedInGame {
    std::string gameId, replayBase64, playerId, ticket;
    int64_t level = 0, exp = 0;
    uint32_t frames = 0;
};

bool PlaySignedInGame(int port, const std::string& dir, SignedInGame& out, std::string* why) {
    const std::string replayFile = dir + "/replays/000001-classic.qvreplay";
    {
        Sim sim({"--server", "http://127.0.0.1:" + std::to_string(port), "--data-dir", dir});
        auto stepUntil = [&](int steps, int frames, const std::function<bool(const nlohmann::json&)>& done) {
            for (int i = 0; i < steps; ++i) {
                sim.Request({{"cmd", "step"}, {"frames", frames}});
                const nlohmann::json s = sim.Request({{"cmd", "state"}});
                if (!s.is_object()) return false;
                if (done(s)) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        if (!stepUntil(5000, 1, [](const nlohmann::json& s) {
                return s["online"]["signedIn"] == true && s["online"]["pending"] == 0;
            })) {
            *why = "the sim did not sign in";
            return false;
        }
        sim.Request({{"cmd", "autoplay"}, {"on", true}, {"maxStage", 95}});
        // The game ends, its result is reported (and paid), and its replay kept.
        if (!stepUntil(1000, 300, [&](const nlohmann::json& s) {
                return s["game"]["gameOverCount"].is_number() && s["game"]["gameOverCount"].get<int>() >= 1 &&
                       s["online"]["pending"] == 0 && std::filesystem::exists(replayFile);
            })) {
            *why = "the sim's game did not end with its replay kept";
            return false;
        }
    }
    std::ifstream in(replayFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto replay = quorvane::Replay::Decode(bytes, &error);
    if (!replay || replay->gameId.empty()) {
        *why = "the sim's replay: " + (replay ? std::string("it has no game id") : error);
        return false;
    }
    out.gameId = replay->gameId;
    out.replayBase64 = replay->ToBase64();
    out.level = replay->profile.level;
    out.exp = replay->profile.exp;
    out.frames = replay->result.frame;
    std::ifstream prefsFile(dir + "/prefs.json");
    const nlohmann::json prefs = nlohmann::json::parse(prefsFile, nullptr, false);
    const std::string account = prefs.is_object() ? prefs.value("GameServicesAccount", "") : "";
    const size_t colon = account.find(':');
    qvtest::ApiClient api(port);
    const qvtest::Reply gs = colon == std::string::npos
                                 ? qvtest::Reply{}
                                 : api.Post("/GameServices/Login", {{"Name", account.substr(0, colon)},
                                                                    {"Secret", account.substr(colon + 1)}});
    if (gs.status != 200) {
        *why = "the sim's game-services account does not sign in";
        return false;
    }
    const qvtest::Reply login =
        api.Post("/Client/LoginWithGoogleAccount",
                 {{"TitleId", "QUORVANE"}, {"ServerAuthCode", gs.data()["ServerAuthCode"]}, {"CreateAccount", false}});
    if (login.status != 200) {
        *why = "the sim's player does not sign in: " + login.text;
        return false;
    }
    out.ticket = login.data()["SessionTicket"].get<std::string>();
    out.playerId = login.data()["PlayFabId"].get<std::string>();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines go out whole before the sim is forked, which would copy a full buffer.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const double sparseSeconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 15.0;
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    // A thousand connections and more need as many descriptors.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    const std::string dir = MakeTempDir("qvbench");
    // The sim plays its game faster than the server's clock runs.
    std::ofstream(dir + "/title.json")
        << R"({"StartingCoins": 100000000, "SecretHashIterations": 1000, "MaxGameClockRate": 1000})";
    std::string error;
    auto server = ServerProcess::Start(
        {"--db", "sqlite:" + dir + "/server.sqlite3", "--title-config", dir + "/title.json", "--rate-ip", "0",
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
            c.Exec(
                "INSERT INTO players (id, created_at, coins, level, exp, video_credit) VALUES (?, 0, 0, 1, 1, "
                "1000000000)",
                {"P" + std::to_string(p)});
    });

    std::printf("quorvane-server on SQLite; %d calls per client; one player per client\n", calls);
    std::printf(
        "-- throughput: AddCoin beside the bare HTTP layer and raw SQLite writes (median of %d rounds taking turns)\n",
        kRounds);
    Figures addCoin16;
    for (int clients : {1, 16, 200}) {
        const int per = clients == 200 ? std::max(1, calls / 4) : calls;
        std::vector<Figures> bare, add, sql;
        std::vector<double> ratios;
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(RunThreads(clients, per, HttpOp{hello.Port(), nullptr}));
            add.push_back(RunThreads(clients, per, HttpOp{server->Port(), &tickets}));
            sql.push_back(RunThreads(clients, per, RawOp{raw.get(), kPlayers}));
            ratios.push_back(Rate(add.back()) / std::max(1.0, Rate(bare.back())));
        }
        Print("bare HTTP layer (hello world), " + std::to_string(clients) + " clients", Median(bare));
        Print("AddCoin over HTTP, " + std::to_string(clients) + " clients", Median(add));
        Print("raw SQLite AddCoin writes, " + std::to_string(clients) + " threads", Median(sql));
        std::sort(ratios.begin(), ratios.end());
        std::printf(
            "AddCoin at %d clients: %.0f %% of the bare HTTP layer (median of the rounds; %.0f %% to %.0f %%)\n",
            clients, 100.0 * ratios[ratios.size() / 2], 100.0 * ratios.front(), 100.0 * ratios.back());
        if (clients == 16) addCoin16 = Median(add);
    }

    // A replay check is played outside the writes: the other players' calls go on beside it.
    std::printf("-- AddCoin at 16 clients while a 7-minute game's replay is checked over and over\n");
    SignedInGame game;
    std::string why;
    if (!PlaySignedInGame(server->Port(), dir + "/sim", game, &why)) {
        std::fprintf(stderr, "server_bench: %s\n", why.c_str());
        return 1;
    }
    {
        // Its result was paid: the game is made unreported again, and the player as it played.
        auto db = qvserver::Database::Open("sqlite:" + dir + "/server.sqlite3", 1);
        db->Transaction([&](qvserver::DbConn& c) {
            c.Exec("UPDATE games SET reported_ms = NULL WHERE id = ?", {game.gameId});
            c.Exec("UPDATE players SET level = ?, exp = ? WHERE id = ?", {game.level, game.exp, game.playerId});
        });
    }
    std::atomic<bool> stop{false};
    Figures checks;
    std::string refusal;
    std::thread reporter([&] {
        ApiClient api(server->Port(), 120);
        const auto start = Clock::now();
        while (!stop) {
            const auto a = Clock::now();
            const Reply r = api.Call(
                game.ticket, "gameResultProc",
                {{"gameId", game.gameId}, {"coin", 0}, {"bossIds", Json::array()}, {"replay", game.replayBase64}});
            checks.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            if (r.status != 400 || r.body.value("error", "") != "ReplayRefused") {
                ++checks.failures;
                refusal = r.text.substr(0, 300);
            }
        }
        checks.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the first check is under way
    std::vector<Figures> beside;
    for (int round = 0; round < kRounds; ++round)
        beside.push_back(RunThreads(16, calls, HttpOp{server->Port(), &tickets}));
    stop = true;
    reporter.join();
    Print("AddCoin over HTTP, 16 clients, alone (above)", addCoin16);
    Print("AddCoin over HTTP, 16 clients, beside the checks", Median(beside));
    Print("reports of a " + std::to_string(game.frames / 3600) + "-minute game, each played to its end and refused",
          checks);
    if (checks.failures)
        std::fprintf(stderr, "server_bench: a report was not refused as it should be: %s\n", refusal.c_str());

    std::printf(
        "-- %d sparse players (a call every 3-5 s) for %.0f s, alone and beside 1000 idle and 20 byte-drip "
        "connections\n",
        kPlayers, sparseSeconds);
    Print("bare HTTP layer: sparse players alone", SparsePlayers(hello.Port(), nullptr, kPlayers, sparseSeconds));
    {
        Loiterers loiter(hello.Port(), 1000, 20);
        Figures f = SparsePlayers(hello.Port(), nullptr, kPlayers, sparseSeconds);
        Print("bare HTTP layer: beside " + std::to_string(loiter.Open()) + " idle + 20 drip connections", f);
    }
    Print("quorvane-server GetTime: sparse players alone",
          SparsePlayers(server->Port(), &tickets, kPlayers, sparseSeconds));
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
