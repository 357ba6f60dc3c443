// Many clients at once: 200 loopback clients add coins and unlock items for
// a few players at the same time, and a server stopped by SIGTERM in the
// middle of such a load answers what it accepted and keeps it. Every balance
// must equal the starting coins plus the accepted changes, on SQLite and on
// PostgreSQL.
#include <atomic>
#include <latch>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {

struct Ledger {
    std::mutex m;
    std::map<std::string, int64_t> added;                        // player -> accepted AddCoin sum
    std::map<std::string, std::multiset<std::string>> unlocked;  // player -> SUCCESS items
    std::atomic<int> unexpected{0};
    std::string firstUnexpected;
    // Takes m itself, so a caller must not already hold it: std::mutex is not recursive. Only the
    // first message is kept; later ones just raise the count.
    void Unexpected(const std::string& what) {
        std::lock_guard<std::mutex> lock(m);
        if (unexpected++ == 0) firstUnexpected = what;
    }
};

using LoadTest = BackendTest;

TEST_P(LoadTest, TwoHundredClientsLoseAndDoubleNothing) {
    constexpr int kPlayers = 20, kClients = 200, kRounds = 6;
    std::vector<Player> players;
    for (int i = 0; i < kPlayers; ++i) players.push_back(NewPlayer(*api, "load"));
    Ledger ledger;
    std::latch go(1);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            ApiClient mine(backend->server->Port());
            const Player& p = players[static_cast<size_t>(c % kPlayers)];
            std::mt19937 rng(static_cast<unsigned>(c));  // the items tried
            go.wait();
            for (int round = 0; round < kRounds; ++round) {
                // A game, its result, and the one video reward it opens;
                // the same player's games run side by side on other clients.
                Reply start = mine.Call(p.ticket, "startGame", {{"mode", 0}});
                const std::string game = start.status == 200 ? start.data()["FunctionResult"].value("gameId", "") : "";
                Reply reported =
                    mine.Call(p.ticket, "gameResultProc", {{"coin", 0}, {"bossIds", Json::array()}, {"gameId", game}});
                if (reported.status != 200)
                    ledger.Unexpected("gameResultProc: " + std::to_string(reported.status) + " " +
                                      reported.body.dump());
                Reply add = mine.Call(p.ticket, "AddCoin", {{"coin", 40}});
                if (add.status == 200) {
                    std::lock_guard<std::mutex> lock(ledger.m);
                    ledger.added[p.id] += 40;
                } else {
                    ledger.Unexpected("AddCoin 40: " + std::to_string(add.status) + " " + add.body.dump());
                }
                // A forged amount is refused under load as well.
                Reply forged = mine.Call(p.ticket, "AddCoin", {{"coin", 5000}});
                if (forged.status != 400) ledger.Unexpected("forged AddCoin: " + std::to_string(forged.status));
                const std::string item = "PROJ_" + std::to_string(2 + rng() % 15);
                Reply u = mine.Call(p.ticket, "unlockProjectileItem_v2", {{"itemId", item}});
                if (u.status != 200) {
                    ledger.Unexpected("unlock: " + std::to_string(u.status) + " " + u.body.dump());
                    continue;
                }
                const std::string result = u.data()["FunctionResult"]["result"];
                if (result == "SUCCESS") {
                    std::lock_guard<std::mutex> lock(ledger.m);
                    ledger.unlocked[p.id].insert(item);
                } else if (result != "ALREADY_OWNED" && result != "NOT_ENOUGHT_COIN") {
                    ledger.Unexpected("unlock answered " + result);
                }
            }
        });
    }
    go.count_down();
    for (auto& t : clients) t.join();
    EXPECT_EQ(ledger.unexpected.load(), 0) << ledger.firstUnexpected;

    for (const Player& p : players) {
        const Json payload = Relogin(*api, p.device);
        const auto& items = ledger.unlocked[p.id];
        std::set<std::string> expected = {"PROJ_1"};
        for (const auto& i : items) {
            EXPECT_EQ(items.count(i), 1u) << i << " was sold twice to " << p.id;
            expected.insert(i);
        }
        std::set<std::string> owned;
        for (const auto& i : payload["UserInventory"]) owned.insert(i["ItemId"].get<std::string>());
        EXPECT_EQ(owned, expected) << p.id;
        EXPECT_EQ(payload["UserVirtualCurrency"]["CO"].get<int64_t>(),
                  500 + ledger.added[p.id] - 100 * static_cast<int64_t>(items.size()))
            << p.id;
    }
}

TEST_P(LoadTest, SigtermDuringLoadKeepsEveryAcceptedChange) {
    std::string why;
    const std::string url = FreshDatabase(GetParam(), &why);
    ASSERT_FALSE(url.empty()) << why;
    auto server = StartServer(url, TestTitleConfig(),
                              {"--rate-ip", "0", "--rate-player", "0", "--rate-new-accounts", "0", "--threads", "8"});
    ASSERT_TRUE(server);
    ApiClient setup(server->Port());
    constexpr int kClients = 24;
    std::vector<Player> players;
    for (int i = 0; i < kClients; ++i) players.push_back(NewPlayer(setup, "term"));
    std::vector<int64_t> accepted(kClients, 0);
    std::atomic<int> calls{0}, finished{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            ApiClient mine(server->Port());
            const std::string& ticket = players[static_cast<size_t>(c)].ticket;
            for (int n = 0; n < 100000; ++n) {
                // A reported game and its video reward.
                Reply start = mine.Call(ticket, "startGame", {{"mode", 0}});
                const std::string game = start.status == 200 ? start.data()["FunctionResult"].value("gameId", "") : "";
                if (mine.Call(ticket, "gameResultProc", {{"coin", 0}, {"bossIds", Json::array()}, {"gameId", game}})
                        .status != 200)
                    break;
                Reply r = mine.Call(ticket, "AddCoin", {{"coin", 40}});
                ++calls;
                if (r.status == 200) accepted[static_cast<size_t>(c)] += 40;
                else break;  // the server has gone
            }
            ++finished;
        });
    }
    while (calls < 300 && finished < kClients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(finished.load(), kClients) << "the clients stopped before the server was told to";
    EXPECT_EQ(server->Terminate(), 0) << "the server did not stop cleanly";
    for (auto& t : clients) t.join();

    // A new server on the same database holds every accepted change.
    auto again =
        StartServer(url, TestTitleConfig(), {"--rate-ip", "0", "--rate-player", "0", "--rate-new-accounts", "0"});
    ASSERT_TRUE(again);
    ApiClient check(again->Port());
    for (int c = 0; c < kClients; ++c)
        EXPECT_EQ(Relogin(check, players[static_cast<size_t>(c)].device)["UserVirtualCurrency"]["CO"].get<int64_t>(),
                  500 + accepted[static_cast<size_t>(c)]);
}

INSTANTIATE_TEST_SUITE_P(SQLite, LoadTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, LoadTest, ::testing::Values("postgresql"));

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Two instances on one PostgreSQL count a player's requests in one bucket.
TEST(SharedLimitsPostgres, TwoInstancesShareThePlayersRequestLimit) {
    std::string why;
    const std::string url = FreshDatabase("postgresql", &why);
    if (url.empty()) GTEST_SKIP() << why;
    const std::vector<std::string> args = {"--rate-player", "2", "--rate-ip", "0", "--rate-new-accounts", "0"};
    auto a = StartServer(url, TestTitleConfig(), args);
    auto b = StartServer(url, TestTitleConfig(), args);
    ASSERT_TRUE(a && b);
    ApiClient toA(a->Port()), toB(b->Port());
    Player p = NewPlayer(toA, "shared");
    // Bursts of four a player: alternating between the instances does not double it.
    int allowed = 0;
    for (int i = 0; i < 20; ++i) {
        Reply r = (i % 2 ? toB : toA).Post("/Client/GetTime", Json::object(), p.ticket);
        ASSERT_TRUE(r.status == 200 || r.status == 429) << r.body.dump();
        allowed += r.status == 200;
    }
    EXPECT_GE(allowed, 4);
    EXPECT_LE(allowed, 6) << "each instance kept a bucket of its own";
}

}  // namespace
}  // namespace qvtest
