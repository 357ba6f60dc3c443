// quorvane-server: the game backend. Usage:
//   quorvane-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...]
//                   [--title-config FILE] [--assets DIR] [--web-root DIR] [--threads N]
//                   [--rate-ip N] [--rate-player N] [--rate-new-accounts N] [--max-body BYTES]
//                   [--max-connections-per-ip N] [--request-timeout S] [--idle-timeout S]
//                   [--trusted-proxy ADDR]... [--replay-checkers N]
// Prints "listening on http://HOST:PORT" once it serves; SIGTERM or SIGINT
// stops it after the requests in flight have been answered.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "server/Db.h"
#include "server/LeaderboardReplays.h"
#include "server/Log.h"
#include "server/ReplayCheck.h"
#include "server/ReplayCheckers.h"
#include "server/Rules.h"
#include "server/Schema.h"
#include "server/Service.h"
#include "server/StaticFiles.h"

#ifndef QV_SOURCE_ASSETS
// Used when the build does not set the macro. The path is relative, so it is looked up from the
// working directory unless --assets replaces it.
#define QV_SOURCE_ASSETS "assets"
#endif

namespace {

using namespace qvserver;

int Usage(const std::string& problem) {
    std::cerr
        << "quorvane-server: " << problem << "\n"
        << "usage: quorvane-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...] [--title-config FILE]\n"
        << "                       [--assets DIR] [--web-root DIR] [--threads N] [--rate-ip N] [--rate-player N]\n"
        << "                       [--rate-new-accounts N] [--max-body BYTES] [--max-connections-per-ip N]\n"
        << "                       [--request-timeout SECONDS] [--idle-timeout SECONDS] [--trusted-proxy ADDRESS]...\n"
        << "                       [--replay-checkers N]\n";
    return 2;
}

std::string DefaultDatabase() {
    namespace fs = std::filesystem;
    fs::path dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = fs::path(xdg) / "quorvane";
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = fs::path(home) / ".local" / "share" / "quorvane";
    else dir = "quorvane-data";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return "sqlite:" + (dir / "server.sqlite3").string();
}

bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size() && out >= lo && out <= hi;
    } catch (...) { return false; }
}

// Thousands of connections need as many descriptors: the soft limit is
// raised to the hard one.
void RaiseDescriptorLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

}  // namespace

// The game's designer data: installed beside the executable (share/quorvane/assets
// next to its bin/, as the game's package lays it out), else the source tree's.
std::string DefaultAssetsDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed =
            (self.parent_path() / ".." / "share" / "quorvane" / "assets").lexically_normal();
        if (std::filesystem::exists(installed / "GameSettings.json", ec)) return installed.string();
    }
    return QV_SOURCE_ASSETS;
}

int main(int argc, char** argv) {
    // One of the server's replay checkers (server/ReplayCheckers.h), started by the server itself.
    if (argc == 4 && std::string(argv[1]) == "--replay-checker" && std::string(argv[2]) == "--assets")
        return RunReplayCheckerProcess(argv[3]);
    ServerOptions opt;
    opt.assetsDir = DefaultAssetsDir();
    // Half the processor's cores check replays at most (each check keeps one busy), two to eight.
    int replayCheckers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 2, 8);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            Usage("the game backend");
            return 0;
        } else if (a == "--listen") {
            if (!value(v)) return Usage("--listen needs HOST:PORT");
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || !ParseNumber(v.substr(colon + 1), 0, 65535, n))
                return Usage("--listen needs HOST:PORT");
            opt.host = v.substr(0, colon);
            if (opt.host.size() > 2 && opt.host.front() == '[' && opt.host.back() == ']')
                opt.host = opt.host.substr(1, opt.host.size() - 2);
            opt.port = static_cast<int>(n);
        } else if (a == "--db") {
            if (!value(opt.dbUrl)) return Usage("--db needs sqlite:PATH or postgresql://...");
        } else if (a == "--title-config") {
            if (!value(opt.titleConfigPath)) return Usage("--title-config needs a file");
        } else if (a == "--assets") {
            if (!value(opt.assetsDir)) return Usage("--assets needs a folder");
        } else if (a == "--threads") {
            if (!value(v) || !ParseNumber(v, 1, 1024, n)) return Usage("--threads needs a number from 1 to 1024");
            opt.threads = static_cast<int>(n);
        } else if (a == "--rate-ip" || a == "--rate-player") {
            if (!value(v) || !ParseNumber(v, 0, 1000000, n))
                return Usage(a + " needs requests a second (0 is no limit)");
            (a == "--rate-ip" ? opt.rateIp : opt.ratePlayer) = static_cast<double>(n);
        } else if (a == "--rate-new-accounts") {
            if (!value(v) || !ParseNumber(v, 0, 1000000, n))
                return Usage(a + " needs new accounts a minute (0 is no limit)");
            opt.rateNewAccounts = static_cast<double>(n) / 60.0;
        } else if (a == "--max-body") {
            if (!value(v) || !ParseNumber(v, 1024, 16 * 1024 * 1024, n))
                return Usage("--max-body needs bytes from 1024 to 16777216");
            opt.http.maxBody = static_cast<size_t>(n);
        } else if (a == "--max-connections-per-ip") {
            if (!value(v) || !ParseNumber(v, 0, 1000000, n)) return Usage(a + " needs a number (0 is no limit)");
            opt.http.maxConnectionsPerAddress = static_cast<int>(n);
        } else if (a == "--request-timeout" || a == "--idle-timeout") {
            if (!value(v) || !ParseNumber(v, 1, 3600, n)) return Usage(a + " needs seconds from 1 to 3600");
            (a == "--request-timeout" ? opt.http.requestTimeout : opt.http.idleTimeout) = std::chrono::seconds(n);
        } else if (a == "--trusted-proxy") {
            if (!value(v) || v.empty()) return Usage("--trusted-proxy needs the address of a reverse proxy");
            opt.http.trustedProxies.push_back(v);
        } else if (a == "--replay-checkers") {
            if (!value(v) || !ParseNumber(v, 1, 64, n)) return Usage("--replay-checkers needs a number from 1 to 64");
            replayCheckers = static_cast<int>(n);
        } else if (a == "--web-root") {
            if (!value(opt.webRoot)) return Usage("--web-root needs a folder");
        } else {
            return Usage("unknown argument " + a);
        }
    }
    if (opt.dbUrl.empty()) opt.dbUrl = DefaultDatabase();
    if (!opt.webRoot.empty() && !StaticFiles(opt.webRoot).Usable())
        return Usage("--web-root " + opt.webRoot + " is not a folder");

    TitleConfig config;
    if (!opt.titleConfigPath.empty()) {
        std::ifstream in(opt.titleConfigPath);
        if (!in) return Usage("the title config " + opt.titleConfigPath + " cannot be read");
        auto j = nlohmann::json::parse(in, nullptr, false);
        std::string error;
        if (j.is_discarded()) return Usage("the title config " + opt.titleConfigPath + " is not valid JSON");
        if (!TitleConfig::FromJson(j, config, &error))
            return Usage("the title config " + opt.titleConfigPath + ": " + error);
    }
    GameRules rules;
    std::string error;
    if (!rules.Load(opt.assetsDir, config, &error)) return Usage("the game data: " + error);
    LogInfo(rules.Describe());

    // The signals are taken by one thread; every other thread inherits the block.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Database> db;
    std::string salt;
    try {
        db = Database::Open(opt.dbUrl, opt.threads);
        const int version = Migrate(*db);
        salt = ServerSalt(*db);
        LogInfo("database ready at schema version " + std::to_string(version));
    } catch (const std::exception& e) {
        std::cerr << "quorvane-server: " << e.what() << "\n";
        return 1;
    }

    RaiseDescriptorLimit();
    Service service(*db, rules, salt, opt);
    // A result that sends its game's replay is confirmed by playing it (docs/REPLAY.md), and the
    // best runs are kept with the leaderboard entries.
    try {
        CreateLeaderboardReplayTable(*db);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-server: the leaderboard replays' table: " << e.what() << "\n";
        return 1;
    }
    // Each checker is this executable again, playing replays in a process of its own; checks
    // running or waiting for one hold at most half the workers.
    ReplayCheckers replays({"/proc/self/exe", opt.assetsDir, replayCheckers, std::max(replayCheckers, opt.threads / 2),
                            std::chrono::seconds(60)});
    if (replays.Ready())
        LogInfo("replays are checked with the game of " + opt.assetsDir + " by up to " +
                std::to_string(replayCheckers) + " checkers");
    else LogError("replays cannot be checked, so results that send one are refused: " + replays.StartError());
    service.SetResultConfirmation(ReplayConfirmation(replays, static_cast<double>(rules.Config().MaxGameClockRate)));
    opt.http.workers = opt.threads;
    HttpServer http(
        opt.http, [&service](const HttpRequest& r) { return service.Handle(r); }, &Service::Refusal,
        [](const HttpRequest& r, const HttpResponse& res, double ms) {
            // The route only, as the service named it: a path or a query could carry anything.
            static const char* kMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};
            std::string method = "-";
            for (const char* m : kMethods)
                if (r.method == m) method = m;
            LogRequest(method, res.logRoute.empty() ? "(refused request)" : res.logRoute, res.logPlayer, res.status, ms,
                       r.client);
        });
    int port = 0;
    try {
        port = http.Listen(opt.host, opt.port);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-server: " << e.what() << "\n";
        return 1;
    }
    const std::string shown = opt.host.find(':') != std::string::npos ? "[" + opt.host + "]" : opt.host;
    std::printf("listening on http://%s:%d\n", shown.c_str(), port);
    std::fflush(stdout);

    std::thread waiter([&http, &signals] {
        int sig = 0;
        sigwait(&signals, &sig);
        if (sig != SIGUSR1) LogInfo("stopping: the requests in flight are answered first");
        http.Stop();
    });
    http.Run();
    // Run returns once Stop has run and every connection has ended; wake the
    // signal thread in case the server stopped on its own.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    waiter.join();
    LogInfo("stopped");
    return 0;
}
