/*
 * Keeps one running backend per database kind for the whole test run, and gives the suites helpers
 * to sign players in and to open and age games. On the first request for a kind, SharedBackend
 * gets an address from FreshDatabase, starts a server there through StartServer and opens a direct
 * connection to the same database. Later requests get the same backend, or the remembered reason
 * why it failed. All of this sits in one State without a lock, so SharedBackend and FreshDatabase
 * must not be called from several threads at once.
 */
#include "tests/server/ServerFixture.h"

#include <atomic>
#include <fstream>
#include <map>

#include "server/Security.h"

namespace qvtest {

// Static because SharedBackend, a free function with no fixture at hand, sets it just before
// answering null; SetUp then prints it.
std::string BackendTest::skipReason;

namespace {

// Owns the backends that SharedBackend hands out as plain pointers, which stay valid until Cleanup
// clears the map.
struct State {
    std::map<std::string, std::unique_ptr<Backend>> backends;
    std::map<std::string, std::string> failures;
    std::unique_ptr<PgCluster> cluster;
    std::string clusterFailure;
    // Tells a cluster that failed to start from one not tried yet, as `cluster` is null in both
    // cases.
    bool clusterTried = false;
    std::vector<std::string> dirs;
};

// Built on first use, so it does not depend on the order in which globals of different files are
// set up.
State& S() {
    static State s;
    return s;
}

// Stops every server and the cluster when the run ends.
class Cleanup : public ::testing::Environment {
public:
    void TearDown() override {
        for (auto& [k, b] : S().backends) {
            b->direct.reset();
            b->server.reset();
            RemoveTree(b->dir);
        }
        // The cluster stops only after the servers and connections that use it, and the folders go
        // last because they hold the SQLite files and server logs.
        S().backends.clear();
        S().cluster.reset();
        for (const auto& d : S().dirs) RemoveTree(d);
    }
};
// Registers during static setup, before the tests run. GoogleTest owns the object and deletes it.
const auto* g_cleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

std::atomic<int> g_databases{0};

}  // namespace

Json TestTitleConfig() {
    return {{"StartingCoins", 500},
            {"SecretHashIterations", 1000},
            {"ChallengeCoinIntervalSeconds", 0},
            {"VideoRewardIntervalSeconds", 0}};
}

// Answers "" on failure. Any kind other than "sqlite" takes the PostgreSQL path.
std::string FreshDatabase(const std::string& kind, std::string* why) {
    if (kind == "sqlite") {
        const std::string dir = MakeTempDir("qvsrv");
        S().dirs.push_back(dir);
        return "sqlite:" + dir + "/server.sqlite3";
    }
    if (!S().clusterTried) {
        // Set before the attempt, so a failed start is not repeated for each test.
        S().clusterTried = true;
        S().cluster = PgCluster::Start(&S().clusterFailure);
    }
    if (!S().cluster) {
        if (why) *why = "PostgreSQL cannot start here: " + S().clusterFailure;
        return {};
    }
    const std::string name = "qv" + std::to_string(++g_databases);
    if (!S().cluster->CreateDatabase(name, why)) return {};
    return S().cluster->Url(name);
}

std::unique_ptr<ServerProcess> StartServer(const std::string& dbUrl, const Json& titleConfig,
                                           const std::vector<std::string>& extra) {
    const std::string dir = MakeTempDir("qvsrv");
    S().dirs.push_back(dir);
    { std::ofstream(dir + "/title.json") << titleConfig.dump(); }
    std::vector<std::string> args = {"--db",     dbUrl,           "--title-config", dir + "/title.json",
                                     "--assets", QV_SOURCE_ASSETS};
    // Extras follow the defaults, so a caller can name an option again, as the broken catalogue
    // test does with --assets.
    args.insert(args.end(), extra.begin(), extra.end());
    std::string error;
    auto s = ServerProcess::Start(args, dir + "/server.log", &error);
    // Marks the running test as failed but does not stop it, so callers must check for null.
    if (!s) ADD_FAILURE() << error;
    return s;
}

Backend* SharedBackend(const std::string& kind) {
    auto& st = S();
    if (auto it = st.backends.find(kind); it != st.backends.end()) return it->second.get();
    if (auto it = st.failures.find(kind); it != st.failures.end()) {
        BackendTest::skipReason = it->second;
        return nullptr;
    }
    std::string why;
    const std::string url = FreshDatabase(kind, &why);
    if (url.empty()) {
        st.failures[kind] = why;
        BackendTest::skipReason = why;
        return nullptr;
    }
    auto b = std::make_unique<Backend>();
    b->kind = kind;
    b->dbUrl = url;
    // Limits off: the suites send many requests, and open many connections, from one address.
    b->server = StartServer(url, TestTitleConfig(),
                            {"--rate-ip", "0", "--rate-player", "0", "--rate-new-accounts", "0",
                             "--max-connections-per-ip", "0", "--threads", "32"});
    if (!b->server) {
        // The test that asked first already has its failure from StartServer; later ones find this
        // entry and skip.
        st.failures[kind] = "the server did not start";
        BackendTest::skipReason = st.failures[kind];
        return nullptr;
    }
    b->direct = qvserver::Database::Open(url, 2);
    Backend* out = b.get();
    st.backends[kind] = std::move(b);
    return out;
}

Player NewPlayer(ApiClient& api, const std::string& tag) {
    // The random part keeps device ids apart, since many tests share one database and may use the
    // same tag.
    const std::string device = tag + "-" + qvserver::RandomHex(8);
    Reply r = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(device));
    EXPECT_EQ(r.status, 200) << r.body.dump();
    Player p;
    if (r.status == 200) {
        p.id = r.data()["PlayFabId"].get<std::string>();
        p.ticket = r.data()["SessionTicket"].get<std::string>();
        p.device = device;
    }
    return p;
}

// The new ticket is not handed back, so a caller that goes on using a Player needs the other
// overload.
Json Relogin(ApiClient& api, const std::string& deviceId) {
    Reply r = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(deviceId, false));
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.status == 200 ? r.data()["InfoResultPayload"] : Json();
}

Json Relogin(ApiClient& api, Player& p) {
    Reply r = api.Post("/Client/LoginWithAndroidDeviceID", DeviceLogin(p.device, false));
    EXPECT_EQ(r.status, 200) << r.body.dump();
    if (r.status != 200) return Json();
    p.ticket = r.data()["SessionTicket"].get<std::string>();
    return r.data()["InfoResultPayload"];
}

std::string StartGame(ApiClient& api, const Player& p, const Json& args) {
    Reply r = api.Call(p.ticket, "startGame", args);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.status == 200 ? r.data()["FunctionResult"].value("gameId", "") : "";
}

void AgeGame(qvserver::Database& db, const std::string& gameId, double seconds) {
    db.Transaction([&](qvserver::DbConn& c) {
        // Multiplying before the cast keeps fractions: 1.5 seconds moves the start back by 1500
        // ms.
        c.Exec("UPDATE games SET started_ms = started_ms - ? WHERE id = ?",
               {static_cast<int64_t>(seconds * 1000), gameId});
    });
}

}  // namespace qvtest
