// The shared servers of the backend suites: one on SQLite and one on
// PostgreSQL (a throwaway cluster), each started once for the whole run with
// its own temporary database, and stopped at the end.
#pragma once
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include <memory>
#include <string>

#include "server/Db.h"
#include "tests/server/support/ServerHarness.h"

namespace qvtest {

// The whole text of a file ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The title config the suites run with: starting coins to spend, a fast
// secret hash, and no waits between rewards unless a case asks for them.
Json TestTitleConfig();

struct Backend {
    std::string kind;  // "sqlite" or "postgresql"
    std::string dir;   // temporary folder of this backend
    std::string dbUrl;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<qvserver::Database> direct;  // the test's own connection, for arranging cases
};

// The started backend of that kind; skips the test (with the reason) when it
// cannot start. `kind` is "sqlite" or "postgresql".
Backend* SharedBackend(const std::string& kind);
// A database address of that kind for a server of the test's own.
std::string FreshDatabase(const std::string& kind, std::string* why);
// Starts a server of the test's own on `dbUrl` with a title config and extra arguments.
std::unique_ptr<ServerProcess> StartServer(const std::string& dbUrl, const Json& titleConfig,
                                           const std::vector<std::string>& extra = {});

// A player signed in with a new device: its id and ticket.
struct Player {
    std::string id, ticket, device;
};
Player NewPlayer(ApiClient& api, const std::string& tag);
// The combined payload of a fresh sign-in of that device.
Json Relogin(ApiClient& api, const std::string& deviceId);
// The same for a player, whose ticket becomes the new sign-in's (the old one ends with it).
Json Relogin(ApiClient& api, Player& p);
// Opens a game for the player ("startGame" with `args`); answers its id ("" when refused).
std::string StartGame(ApiClient& api, const Player& p, const Json& args = {{"mode", 0}});
// Moves the start of a game `seconds` back, as if it had been played that long.
void AgeGame(qvserver::Database& db, const std::string& gameId, double seconds);

class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        backend = SharedBackend(GetParam());
        if (!backend) GTEST_SKIP() << skipReason;
        api = std::make_unique<ApiClient>(backend->server->Port());
    }
    Backend* backend = nullptr;
    std::unique_ptr<ApiClient> api;

public:
    static std::string skipReason;
};

}  // namespace qvtest
