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
    static std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& args, const std::string& logPath, std::string* error);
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
    int status = 0;  // HTTP status; 0 when no answer came
    Json body;
    const Json& data() const { return body["data"]; }
};

// One connection's worth of client: a request per call, JSON in and out.
class ApiClient {
public:
    explicit ApiClient(int port);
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
