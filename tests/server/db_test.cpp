// The storage layer's transactions under many callers at once. On SQLite the
// writes of concurrent callers are committed together in batches: one that
// fails must be rolled back alone, with its own error, while the others of its
// batch are kept; and a caller must not get its answer before its write is in
// the database. PostgreSQL keeps the same contract with a transaction each.
#include <chrono>
#include <latch>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {

class StorageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(StorageTest, AFailedTransactionAmongConcurrentOnesIsRolledBackAloneAndEachCallerSeesItsOwnOutcome) {
    std::string why;
    const std::string url = FreshDatabase(GetParam(), &why);
    if (url.empty()) GTEST_SKIP() << why;
    auto db = qvserver::Database::Open(url, 8);
    db->Transaction([](qvserver::DbConn& c) {
        c.Exec("CREATE TABLE rows_kept (k BIGINT PRIMARY KEY, who TEXT NOT NULL)");
        c.Exec("INSERT INTO rows_kept (k, who) VALUES (99, 'before')");
    });

    // Caller 0 takes the first write and holds it until the others are on their
    // way, so that theirs queue behind it (on SQLite: one batch).
    enum class Outcome { Kept, Thrown, Duplicate };
    constexpr int kCallers = 16;
    auto outcomeOf = [](int i) {
        return i == 0 ? Outcome::Kept : i % 4 == 1 ? Outcome::Thrown : i % 4 == 3 ? Outcome::Duplicate : Outcome::Kept;
    };
    std::latch zeroWrites(1), onTheirWay(kCallers - 1);
    std::vector<std::string> seen(kCallers);
    std::vector<bool> visibleOnReturn(kCallers, false);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&, i] {
            if (i > 0) {
                zeroWrites.wait();
                onTheirWay.count_down();
            }
            try {
                db->Transaction([&](qvserver::DbConn& c) {
                    // Each writes its row first; the thrown and the duplicate ones then fail.
                    c.Exec("INSERT INTO rows_kept (k, who) VALUES (?, ?)",
                           {int64_t(100 + i), "caller " + std::to_string(i)});
                    if (i == 0) {
                        zeroWrites.count_down();
                        onTheirWay.wait();
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                    if (outcomeOf(i) == Outcome::Thrown) throw std::runtime_error("refused " + std::to_string(i));
                    if (outcomeOf(i) == Outcome::Duplicate)
                        c.Exec("INSERT INTO rows_kept (k, who) VALUES (99, 'again')");
                });
                seen[static_cast<size_t>(i)] = "kept";
                // Answered, so written: another connection reads it at once.
                db->WithConn([&](qvserver::DbConn& c) {
                    visibleOnReturn[static_cast<size_t>(i)] =
                        !c.Query("SELECT who FROM rows_kept WHERE k = ?", {int64_t(100 + i)}).empty();
                });
            } catch (const qvserver::DbError& e) {
                seen[static_cast<size_t>(i)] = std::string("database: ") + e.what();
            } catch (const std::exception& e) { seen[static_cast<size_t>(i)] = e.what(); }
        });
    for (auto& t : callers) t.join();

    std::set<int64_t> kept;
    db->WithConn([&](qvserver::DbConn& c) {
        for (const auto& r : c.Query("SELECT k FROM rows_kept WHERE k >= 100")) kept.insert(r.Int(0) - 100);
    });
    for (int i = 0; i < kCallers; ++i) {
        SCOPED_TRACE("caller " + std::to_string(i));
        switch (outcomeOf(i)) {
            case Outcome::Kept:
                EXPECT_EQ(seen[static_cast<size_t>(i)], "kept");
                EXPECT_TRUE(visibleOnReturn[static_cast<size_t>(i)]);
                EXPECT_TRUE(kept.count(i));
                break;
            case Outcome::Thrown:
                EXPECT_EQ(seen[static_cast<size_t>(i)], "refused " + std::to_string(i));
                EXPECT_FALSE(kept.count(i));
                break;
            case Outcome::Duplicate:
                EXPECT_EQ(seen[static_cast<size_t>(i)].rfind("database: ", 0), 0u) << seen[static_cast<size_t>(i)];
                EXPECT_FALSE(kept.count(i));
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, StorageTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, StorageTest, ::testing::Values("postgresql"));

}  // namespace
}  // namespace qvtest
