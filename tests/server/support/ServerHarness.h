// Test and benchmark support for the backend: a quorvane-server process on a
// free loopback port with its own temporary database, a small JSON client of
// its API, and a throwaway PostgreSQL cluster in a temporary folder.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qvtest {

using Json = nlohmann::json;

// Runs a program (no shell) and answers its exit status; -1 when it cannot start.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = "");
// A new empty folder under the system's temporary folder; removed by RemoveTree.
std::string MakeTempDir(const std::string& prefix);
void RemoveTree(const std::string& path);

class ServerProcess {
public:
    // Starts quorvane-server with --listen 127.0.0.1:0 and `args`, and waits
    // until it reports its port. Null with `error` (and the log's end) when it
    // does not come up.
    static std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& args, const std::string& logPath,
                                                std::string* error);
    ~ServerProcess();
    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // Sends SIGTERM and answers the exit status (-1 when killed by a signal).
    int Terminate();
    const std::string& LogPath() const { return m_log; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_log;
};

struct Reply {
    int status = 0;                                            // HTTP status; 0 when no answer came
    Json body;                                                 // the body as JSON (discarded when it is not JSON)
    std::string text;                                          // the body as sent
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    const Json& data() const { return body["data"]; }
    // A header's value, "" when absent; `name` in lower case.
    std::string Header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (k == name) return v;
        return "";
    }
};

// One connection's worth of client: a request per call, JSON in and out.
class ApiClient {
public:
    // `timeoutSeconds` bounds the connection and each read and write.
    explicit ApiClient(int port, int timeoutSeconds = 30);
    ~ApiClient();
    Reply Post(const std::string& path, const Json& body, const std::string& ticket = "");
    Reply PostRaw(const std::string& path, const std::string& body, const std::string& ticket = "");
    Reply Get(const std::string& path);
    // ExecuteCloudScript with the function's arguments.
    Reply Call(const std::string& ticket, const std::string& function, const Json& args);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A plain TCP connection to the server, for what a well-behaved client does
// not do: trickle a request, hold a connection idle, send raw bytes.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool Connected() const { return m_fd >= 0; }
    // Sends all of `bytes`; false once the connection is gone.
    bool Send(const std::string& bytes);
    // One answer: its status (0 when none came within `waitMs`), headers and
    // body (none for the answer to a HEAD request).
    Reply ReadAnswer(int waitMs = 10000, bool toHead = false);
    // Whether the server closed the connection within `waitMs` (nothing else came).
    bool ClosedByServer(int waitMs);

private:
    int m_fd = -1;
    std::string m_pending;  // bytes read past the last answer
};

// A POST of `body` to `path` as HTTP/1.1 text, kept alive.
std::string HttpPost(const std::string& path, const std::string& body, const std::string& ticket = "");

// The sign-in request the game sends, asking for the combined payload.
Json DeviceLogin(const std::string& deviceId, bool create = true);
Json InfoRequest();

// A PostgreSQL cluster of Debian's binaries in a temporary folder, reached
// through a socket in that folder only (no network port). Run as the
// unprivileged "postgres" user when the tests run as root.
class PgCluster {
public:
    static std::unique_ptr<PgCluster> Start(std::string* why);
    ~PgCluster();
    std::string Url(const std::string& database = "postgres") const;
    // Makes a fresh database in the cluster; false with `why` on failure.
    bool CreateDatabase(const std::string& name, std::string* why);

private:
    std::string m_dir, m_bin;
    bool m_asPostgres = false;
    std::vector<std::string> As(std::vector<std::string> argv) const;
};

}  // namespace qvtest
