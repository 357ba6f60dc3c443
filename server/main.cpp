// quorvane-server: the game backend. Usage:
//   quorvane-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...]
//                   [--title-config FILE] [--assets DIR] [--threads N]
//                   [--rate-ip N] [--rate-player N] [--max-body BYTES]
// Prints "listening on http://HOST:PORT" once it serves; SIGTERM or SIGINT
// stops it after the requests in flight have been answered.
#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "server/Db.h"
#include "server/Log.h"
#include "server/Rules.h"
#include "server/Schema.h"
#include "server/Service.h"

#ifndef QV_SOURCE_ASSETS
// Used when the build does not set the macro. The path is relative, so it is looked up from the
// working directory unless --assets replaces it.
#define QV_SOURCE_ASSETS "assets"
#endif

namespace {

using namespace qvserver;

// Returns 2 so that a caller can print the problem and leave main in one statement. The --help
// branch ignores that result and exits with 0.
int Usage(const std::string& problem) {
    std::cerr << "quorvane-server: " << problem << "\n"
              << "usage: quorvane-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...] [--title-config FILE]\n"
              << "                       [--assets DIR] [--threads N] [--rate-ip N] [--rate-player N] [--max-body BYTES]\n";
    return 2;
}

// An environment variable that is set but empty counts as unset, and with neither one usable the
// folder is relative to the working directory. With only HOME=/home/u the answer is
// sqlite:/home/u/.local/share/quorvane/server.sqlite3.
std::string DefaultDatabase() {
    namespace fs = std::filesystem;
    fs::path dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = fs::path(xdg) / "quorvane";
    else if (const char* home = std::getenv("HOME"); home && *home) dir = fs::path(home) / ".local" / "share" / "quorvane";
    else dir = "quorvane-data";
    std::error_code ec;
    // The error_code form does not throw for a file system error, which matters because main calls
    // this outside its try block.
    fs::create_directories(dir, ec);
    return "sqlite:" + (dir / "server.sqlite3").string();
}

// Both bounds are inclusive. On false, out may already hold a number that was out of range or only
// part of the text, so callers must use it only after true.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        // stoll stops at the first character it cannot use: "80x" gives 80 with used at 2 and size
        // at 3, so it is refused. Empty or overflowing text throws and ends in the catch.
        return used == s.size() && out >= lo && out <= hi;
    } catch (...) {
        return false;
    }
}

// The HTTP library listens with a backlog of 5: a burst of new connections
// overflows it and the kernel drops some of them. Its socket is not exposed,
// so the listening socket on our port is found among our descriptors and
// given the system's full backlog (listen again only changes the backlog).
void WidenBacklog(int port) {
    // Descriptors 0 to 2 are the standard streams, so the search starts after them.
    for (int fd = 3; fd < 1024; ++fd) {
        int accepting = 0;
        socklen_t len = sizeof accepting;
        // The call fails for closed descriptors and for files that are not sockets, and accepting
        // stays 0 for connected sockets, so only listening ones go on.
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len) != 0 || !accepting) continue;
        sockaddr_storage addr{};
        socklen_t alen = sizeof addr;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
        // Stays 0 for other address families. main passes a port above 0, so those sockets never
        // match.
        int p = 0;
        if (addr.ss_family == AF_INET) p = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
        else if (addr.ss_family == AF_INET6) p = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
        if (p == port) ::listen(fd, SOMAXCONN);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions opt;
    opt.assetsDir = QV_SOURCE_ASSETS;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i, captured by reference, past it, so the
        // loop does not read the value as an option. At the end of the list it returns false and
        // leaves out alone.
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
            // The last colon is the separator because an IPv6 host has colons of its own:
            // "[::1]:8080" splits at index 5 into "[::1]" and 8080.
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || !ParseNumber(v.substr(colon + 1), 0, 65535, n)) return Usage("--listen needs HOST:PORT");
            opt.host = v.substr(0, colon);
            // The brackets only mark off the host in the argument; binding needs the bare address,
            // so "[::1]" becomes "::1".
            if (opt.host.size() > 2 && opt.host.front() == '[' && opt.host.back() == ']') opt.host = opt.host.substr(1, opt.host.size() - 2);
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
            if (!value(v) || !ParseNumber(v, 0, 1000000, n)) return Usage(a + " needs requests a second (0 is no limit)");
            (a == "--rate-ip" ? opt.rateIp : opt.ratePlayer) = static_cast<double>(n);
        } else if (a == "--max-body") {
            if (!value(v) || !ParseNumber(v, 1024, 16 * 1024 * 1024, n)) return Usage("--max-body needs bytes from 1024 to 16777216");
            opt.maxBody = static_cast<size_t>(n);
        } else {
            return Usage("unknown argument " + a);
        }
    }
    // Done after the loop because DefaultDatabase creates a folder, which is not wanted when --db
    // is given or the arguments are refused.
    if (opt.dbUrl.empty()) opt.dbUrl = DefaultDatabase();

    TitleConfig config;
    if (!opt.titleConfigPath.empty()) {
        std::ifstream in(opt.titleConfigPath);
        if (!in) return Usage("the title config " + opt.titleConfigPath + " cannot be read");
        // With exceptions turned off, bad JSON comes back as a discarded value, tested below.
        auto j = nlohmann::json::parse(in, nullptr, false);
        std::string error;
        if (j.is_discarded()) return Usage("the title config " + opt.titleConfigPath + " is not valid JSON");
        if (!TitleConfig::FromJson(j, config, &error)) return Usage("the title config " + opt.titleConfigPath + ": " + error);
    }
    GameRules rules;
    std::string error;
    // Loaded before the database is opened, so bad game data ends the start with no schema change
    // made.
    if (!rules.Load(opt.assetsDir, config, &error)) return Usage("the game data: " + error);

    // The signals are taken by one thread; every other thread inherits the block.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    // Must come before any thread starts, as a thread takes its mask from its creator. A thread
    // without the block could receive SIGTERM and end the process at once.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Database> db;
    std::string salt;
    try {
        db = Database::Open(opt.dbUrl, opt.threads);
        // The schema is brought up to date before ServerSalt uses the database.
        const int version = Migrate(*db);
        salt = ServerSalt(*db);
        LogInfo("database ready at schema version " + std::to_string(version));
    } catch (const std::exception& e) {
        std::cerr << "quorvane-server: " << e.what() << "\n";
        return 1;
    }

    httplib::Server server;
    const int threads = opt.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server.set_tcp_nodelay(true);
    // An idle kept-alive connection holds a pool thread, so a short wait gives the thread back to
    // other clients.
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5);
    server.set_write_timeout(10);
    // The service keeps references to the database and the rules, so both must outlive it.
    Service service(*db, rules, salt, opt);
    service.Install(server);

    int port = opt.port;
    // Port 0 lets the system choose; the call returns the port it got, or a negative number on
    // failure.
    if (port == 0) port = server.bind_to_any_port(opt.host);
    else if (!server.bind_to_port(opt.host, port)) port = -1;
    if (port <= 0) {
        std::cerr << "quorvane-server: cannot listen on " << opt.host << ":" << opt.port << "\n";
        return 1;
    }
    WidenBacklog(port);
    const std::string shown = opt.host.find(':') != std::string::npos ? "[" + opt.host + "]" : opt.host;
    std::printf("listening on http://%s:%d\n", shown.c_str(), port);
    // Output to a pipe is buffered, so without the flush a parent process waiting for this line
    // might not see it.
    std::fflush(stdout);

    std::thread waiter([&server, &signals] {
        int sig = 0;
        // A blocked signal stays pending, so a SIGTERM sent during startup is still taken here.
        sigwait(&signals, &sig);
        if (sig != SIGUSR1) LogInfo("stopping: the requests in flight are answered first");
        // A signal that comes before the server runs stops it once it does.
        while (sig != SIGUSR1 && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    // listen_after_bind returns once stop() has run and every worker has
    // finished; wake the signal thread in case the server stopped on its own.
    pthread_kill(waiter.native_handle(), SIGUSR1);
    // A thread destroyed while still joinable ends the program, and this one uses server and
    // signals by reference.
    waiter.join();
    LogInfo("stopped");
    return ok ? 0 : 1;
}
