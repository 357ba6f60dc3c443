/*
 * Starts the server under test and a throwaway PostgreSQL cluster as child processes, and talks
 * HTTP to the server. ServerProcess::Start learns the port from the first line the server prints,
 * and the clients then connect to that port on loopback. ApiClient sends API calls through
 * httplib, while RawConnection writes bytes as given and keeps unread input in m_pending between
 * calls. Both return a Reply with status, text, parsed JSON and lower-cased header names.
 * PgCluster runs PostgreSQL's own tools through RunProgram inside a temporary folder, which its
 * destructor removes after stopping the cluster.
 */
#include "tests/server/support/ServerHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef QV_SERVER_BINARY
// ServerProcess::Start uses execv, which does not search PATH, so this bare name means a file in
// the current working directory.
#define QV_SERVER_BINARY "quorvane-server"
#endif

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// The pointers borrow the strings' own buffers, so args must outlive the result and stay
// unchanged. The null at the end is how exec finds the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> out;
    for (const auto& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Returns at most the last 2000 bytes, enough for an error message. A file that cannot be opened
// gives an empty string.
std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

}  // namespace

// Blocks until the program ends and returns its exit code. The result is -1 if the fork failed or
// a signal ended the program, and 127 if the program could not be executed.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Appending lets several runs share one log, as initdb, pg_ctl and createdb do with
        // setup.log.
        const int fd = open(outputFile.empty() ? "/dev/null" : outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        auto args = Argv(argv);
        execvp(args[0], args.data());
        // The child is a copy of the test process. A plain exit would run that process's exit
        // handlers and flush its buffered output a second time.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, in which case status is not
    // filled in yet and the wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MakeTempDir(const std::string& prefix) {
    std::string templ = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp creates the folder and writes the final name over the X characters in templ. On
    // failure the result is empty, which callers can test for.
    if (!mkdtemp(templ.data())) return {};
    return templ;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    // An empty path, as MakeTempDir returns on failure, is ignored. The error code overload keeps
    // a failed removal from throwing, which matters in destructors.
    if (!path.empty()) fs::remove_all(path, ec);
}

// --- the server process ---------------------------------------------------------------------

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::vector<std::string>& args, const std::string& logPath,
                                                    std::string* error) {
    int out[2];
    if (pipe(out) != 0) {
        if (error) *error = "pipe failed";
        return nullptr;
    }
    // Port 0 asks the system for a free port, so servers running side by side do not collide. The
    // caller's arguments follow these.
    std::vector<std::string> argv = {QV_SERVER_BINARY, "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output goes into the pipe that the parent reads, and standard error goes to the
        // log that is quoted when the start fails.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) dup2(log, 2);
        auto a = Argv(argv);
        execv(a[0], a.data());
        _exit(127);
    }
    // The parent must close its copy of the write end. Otherwise a server that dies early would
    // never cause an end of file, and the loop below would wait out its full 60 seconds.
    close(out[1]);
    auto proc = std::unique_ptr<ServerProcess>(new ServerProcess());
    // A failed fork stores -1 here and needs no branch of its own: the pipe has no writer left,
    // the first read meets the end of file, and Terminate ignores a pid that is not positive.
    proc->m_pid = pid;
    proc->m_log = logPath;
    // The first line of its output names the port.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The wait is cut into 200 ms slices so that the deadline is checked again when nothing
        // arrives.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    const auto at = line.rfind(':');
    if (line.rfind("listening on http://", 0) != 0 || at == std::string::npos) {
        if (error) *error = "the server did not start: " + Tail(logPath);
        proc->Terminate();
        return nullptr;
    }
    proc->m_port = std::atoi(line.c_str() + at + 1);
    return proc;
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) Terminate();
}

// Returns the server's own exit code after an ordinary exit. The result is -1 if no process is
// held, if a signal ended it, or if it had to be killed.
int ServerProcess::Terminate() {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    // A server that does not stop within half a minute is a fault of its own;
    // it is killed so that the tests end.
    for (int i = 0; i < 3000; ++i) {
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Once reaped, the pid may be given to another process. Clearing it keeps a second
            // call or the destructor from signalling a stranger.
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}

// --- the client ----------------------------------------------------------------------------------

struct ApiClient::Impl {
    // Timeouts are in seconds, and connecting and writing are capped at 10. A timeout of 30 gives
    // 10, 30 and 10 for connect, read and write; a timeout of 5 gives 5 for all three.
    Impl(int port, int timeout) : cli("127.0.0.1", port) {
        cli.set_connection_timeout(std::min(timeout, 10));
        cli.set_read_timeout(timeout);
        cli.set_write_timeout(std::min(timeout, 10));
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
    }
    httplib::Client cli;
};

ApiClient::ApiClient(int port, int timeoutSeconds) : m_impl(std::make_unique<Impl>(port, timeoutSeconds)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which is known only in
// this source file.
ApiClient::~ApiClient() = default;

namespace {
Reply ToReply(const httplib::Result& r) {
    Reply out;
    if (!r) {
        // A request that got no HTTP answer leaves status at its default and puts the reason under
        // "transport", so a failed comparison can show it.
        out.body = {{"transport", httplib::to_string(r.error())}};
        return out;
    }
    out.status = r->status;
    out.text = r->body;
    // Parsing without exceptions turns a body that is not JSON into a discarded value, and text
    // still holds the raw bytes.
    out.body = Json::parse(r->body, nullptr, false);
    for (const auto& [k, v] : r->headers) {
        std::string name = k;
        // Lower-casing lets tests look headers up by one spelling. The cast to unsigned char is
        // needed because tolower is undefined for negative values.
        for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        out.headers.emplace_back(name, v);
    }
    return out;
}
}  // namespace

// The body is sent as it stands, so it need not be valid JSON. An empty ticket leaves the
// X-Authorization header out.
Reply ApiClient::PostRaw(const std::string& path, const std::string& body, const std::string& ticket) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    return ToReply(m_impl->cli.Post(path, headers, body, "application/json"));
}

Reply ApiClient::Post(const std::string& path, const Json& body, const std::string& ticket) {
    return PostRaw(path, body.dump(), ticket);
}

Reply ApiClient::Get(const std::string& path) { return ToReply(m_impl->cli.Get(path)); }

Reply ApiClient::Call(const std::string& ticket, const std::string& function, const Json& args) {
    return Post("/Client/ExecuteCloudScript", {{"FunctionName", function}, {"FunctionParameter", args}}, ticket);
}

// --- raw connections ----------------------------------------------------------------------------

RawConnection::RawConnection(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // After a failed connect m_fd is -1. Send then returns false, ReadAnswer can use only what is
    // already buffered, and ClosedByServer returns true.
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0) close(m_fd);
}

bool RawConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return m_fd >= 0;
}

// Takes one answer off the front of m_pending, reading more until it is complete, and leaves later
// bytes for the next call. This lets several answers on one connection be read in turn. On a
// timeout or a closed connection the Reply keeps its defaults, and the partial bytes stay
// buffered.
Reply RawConnection::ReadAnswer(int waitMs, bool toHead) {
    Reply out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::string& in = m_pending;
    size_t headerEnd = std::string::npos, length = 0;
    for (;;) {
        if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = in.substr(0, headerEnd);
            std::string lower = head;
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const size_t cl = lower.find("content-length:");
            // 15 is the length of "content-length:", and lower-casing keeps offsets the same, so
            // the position found in lower fits head. Without that header the body counts as empty.
            // An answer to HEAD states a length but sends no body, so toHead sets it to 0.
            length = cl == std::string::npos || toHead ? 0 : static_cast<size_t>(std::atol(head.c_str() + cl + 15));
        }
        // The 4 is the blank line's CRLF CRLF. With headerEnd at 100 and a length of 11, the
        // answer is complete at 115 bytes.
        if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + length) {
            out.status = std::atoi(in.c_str() + in.find(' ') + 1);
            std::istringstream lines(in.substr(0, headerEnd));
            std::string line;
            std::getline(lines, line);  // the status line
            // getline splits at the newline only, so each value still ends in a carriage return,
            // which is trimmed below together with the spaces.
            while (std::getline(lines, line)) {
                const size_t colon = line.find(':');
                if (colon == std::string::npos) continue;
                std::string name = line.substr(0, colon), value = line.substr(colon + 1);
                for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
                while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
                out.headers.emplace_back(name, value);
            }
            out.text = in.substr(headerEnd + 4, length);
            out.body = Json::parse(out.text, nullptr, false);
            in.erase(0, headerEnd + 4 + length);
            return out;
        }
        // Recomputed on each pass, so waitMs bounds the whole answer and not each single read.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (m_fd < 0 || left <= 0) return out;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return out;
        char buf[4096];
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return out;
        in.append(buf, static_cast<size_t>(n));
    }
}

// True once recv reports the end of the stream or an error, and false if the connection is still
// open when waitMs runs out. Data that arrives meanwhile goes to m_pending, where ReadAnswer can
// still find it.
bool RawConnection::ClosedByServer(int waitMs) {
    if (m_fd < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buf[4096];
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
        m_pending.append(buf, static_cast<size_t>(n));
    }
}

// Builds the whole request as text, ready for RawConnection::Send. Content-Length is the size in
// bytes, which also holds for UTF-8 text.
std::string HttpPost(const std::string& path, const std::string& body, const std::string& ticket) {
    std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!ticket.empty()) r += "X-Authorization: " + ticket + "\r\n";
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Json InfoRequest() {
    return {{"GetPlayerProfile", true},      {"GetTitleData", true},     {"TitleDataKeys", {"min_app_version"}},
            {"GetUserData", true},           {"GetUserInventory", true}, {"GetUserReadOnlyData", true},
            {"GetUserVirtualCurrency", true}};
}

// The info request is nested in the login, so a single call asks for both the session and the
// player's data.
Json DeviceLogin(const std::string& deviceId, bool create) {
    return {{"TitleId", "QUORVANE"}, {"AndroidDeviceId", deviceId},   {"CreateAccount", create},
            {"OS", "Android 14"},    {"AndroidDevice", "Test Phone"}, {"InfoRequestParameters", InfoRequest()}};
}

// --- PostgreSQL -------------------------------------------------------------------------------------

std::unique_ptr<PgCluster> PgCluster::Start(std::string* why) {
    std::string bin;
    std::error_code ec;
    // If several installed versions have both tools, the last one listed wins, and the listing has
    // no fixed order. The error code makes a missing folder count as empty instead of throwing.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin" / "initdb") && fs::exists(e.path() / "bin" / "pg_ctl"))
            bin = (e.path() / "bin").string();
    if (bin.empty()) {
        if (why) *why = "PostgreSQL's initdb and pg_ctl are not installed under /usr/lib/postgresql/*/bin";
        return nullptr;
    }
    // From here the cluster owns its folder, so each early return below also cleans up through the
    // destructor.
    auto c = std::unique_ptr<PgCluster>(new PgCluster());
    c->m_bin = bin;
    c->m_dir = MakeTempDir("qvpg");
    if (c->m_dir.empty()) {
        if (why) *why = "no temporary folder";
        return nullptr;
    }
    // PostgreSQL refuses to run as root: then the cluster belongs to "postgres".
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw) {
            if (why) *why = "running as root and there is no \"postgres\" user to run the cluster";
            return nullptr;
        }
        // mkdtemp creates the folder for its owner alone, so initdb running as postgres could not
        // enter it without this change.
        if (chown(c->m_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            if (why) *why = "cannot hand the temporary folder to the postgres user";
            return nullptr;
        }
        c->m_asPostgres = true;
    }
    const std::string data = c->m_dir + "/data", log = c->m_dir + "/setup.log";
    if (RunProgram(c->As({bin + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--no-sync"}),
                   log) != 0) {
        if (why) *why = "initdb failed: " + Tail(log);
        return nullptr;
    }
    // The empty listen_addresses turns TCP off, and -k puts the Unix socket into the temporary
    // folder, so clusters do not compete for a port. The settings turned off trade crash recovery
    // for speed, which is acceptable for data that is thrown away.
    const std::string opts = "-c listen_addresses='' -k " + c->m_dir +
                             " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300";
    // With -w, pg_ctl returns only when the server is ready or 60 seconds have passed, so a
    // cluster that is returned can be connected to at once.
    if (RunProgram(
            c->As({bin + "/pg_ctl", "-D", data, "-o", opts, "-l", c->m_dir + "/server.log", "-w", "-t", "60", "start"}),
            log) != 0) {
        if (why) *why = "pg_ctl start failed: " + Tail(log) + Tail(c->m_dir + "/server.log");
        return nullptr;
    }
    return c;
}

// The "--" ends runuser's own options, so that flags such as -D reach the PostgreSQL tool.
std::vector<std::string> PgCluster::As(std::vector<std::string> argv) const {
    if (!m_asPostgres) return argv;
    std::vector<std::string> out = {"runuser", "-u", "postgres", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

PgCluster::~PgCluster() {
    // The pid file is there only if the server got as far as starting, so a failed setup skips the
    // stop. Immediate mode leaves out the final checkpoint, and -w waits for the server to end
    // before its files are removed.
    if (!m_bin.empty() && fs::exists(m_dir + "/data/postmaster.pid"))
        RunProgram(As({m_bin + "/pg_ctl", "-D", m_dir + "/data", "-m", "immediate", "-w", "stop"}),
                   m_dir + "/setup.log");
    RemoveTree(m_dir);
}

std::string PgCluster::Url(const std::string& database) const {
    return "postgresql://postgres@/" + database + "?host=" + m_dir;
}

bool PgCluster::CreateDatabase(const std::string& name, std::string* why) {
    // A host that is an absolute path is taken as the socket's folder. createdb fails for a name
    // that already exists, so each name works once per cluster.
    if (RunProgram(As({m_bin + "/createdb", "-h", m_dir, "-U", "postgres", name}), m_dir + "/setup.log") != 0) {
        if (why) *why = "createdb failed: " + Tail(m_dir + "/setup.log");
        return false;
    }
    return true;
}

}  // namespace qvtest
