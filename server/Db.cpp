#include "server/Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>
#include <unordered_map>

namespace qvserver {

int64_t DbRow::Int(size_t i) const {
    if (IsNull(i)) return 0;
    const std::string& s = *cols[i];
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        throw DbError("column " + std::to_string(i) + " is not a whole number", false);
    return v;
}

namespace {

// --- SQLite --------------------------------------------------------------------

class SqliteConn : public DbConn {
public:
    explicit SqliteConn(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string e = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError("cannot open the SQLite database " + path + ": " + e, false);
        }
        sqlite3_busy_timeout(m_db, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        // Checkpoints are the database's own thread's (SqliteDatabase), not a commit's.
        Exec("PRAGMA wal_autocheckpoint=0");
        Exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteConn() override {
        for (auto& [sql, st] : m_statements) sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    DbRows Query(const std::string& sql, const DbParams& params = {}) override {
        DbRows rows;
        Run(sql, params, &rows);
        return rows;
    }
    int64_t Exec(const std::string& sql, const DbParams& params = {}) override {
        Run(sql, params, nullptr);
        return sqlite3_changes64(m_db);
    }
    void Begin() override { Exec("BEGIN IMMEDIATE"); }
    // Deferred: the first read takes the snapshot of the write-ahead log.
    void BeginRead() override { Exec("BEGIN"); }
    void Commit() override { Exec("COMMIT"); }
    void Rollback() override {
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void LockPlayer(const std::string&) override {}
    void LockMigrations() override {}

private:
    // Each statement is prepared once per connection and kept: a call runs
    // the same few statements again and again.
    sqlite3_stmt* Prepared(const std::string& sql) {
        if (auto it = m_statements.find(sql); it != m_statements.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
            Fail(nullptr);
        m_statements.emplace(sql, st);
        return st;
    }
    void Run(const std::string& sql, const DbParams& params, DbRows* rows) {
        sqlite3_stmt* st = Prepared(sql);
        for (size_t i = 0; i < params.size(); ++i) {
            const int idx = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(params[i])) rc = sqlite3_bind_null(st, idx);
            else if (auto* n = std::get_if<int64_t>(&params[i])) rc = sqlite3_bind_int64(st, idx, *n);
            else {
                const auto& text = std::get<std::string>(params[i]);
                rc = sqlite3_bind_text(st, idx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) Fail(st);
        }
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(st);
            if (!rows) continue;
            DbRow row;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) row.cols.emplace_back(std::nullopt);
                else {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.cols.emplace_back(std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, c))));
                }
            }
            rows->push_back(std::move(row));
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    [[noreturn]] void Fail(sqlite3_stmt* st) {
        const int code = sqlite3_extended_errcode(m_db);
        std::string e = sqlite3_errmsg(m_db);
        // A kept statement is made ready for its next use.
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        const int primary = code & 0xff;
        const bool retry = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        throw DbError("SQLite: " + e, retry);
    }
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    sqlite3* m_db = nullptr;
};

// SQLite takes one writer at a time. Rather than let the workers take turns
// at its write lock (each hand-over waiting for the next worker to be
// scheduled, each connection reading again what the others wrote), the
// transactions that write run on one connection, whose cache stays warm, in
// batches: a caller that finds no batch being written writes its own at once,
// with the transactions that have arrived by then; those that arrive while a
// batch is written wait, and the first of them to wake writes them all as the
// next batch. A batch is one BEGIN IMMEDIATE ... COMMIT, each transaction inside
// a savepoint of its own (one that fails is rolled back alone), and a caller
// returns once the batch that holds its transaction has been committed, so
// nothing is answered before it is in the database.
class SqliteDatabase : public Database {
public:
    SqliteDatabase(std::string path, int pool) : m_path(std::move(path)) {
        m_poolSize = static_cast<size_t>(pool);
        m_writing = std::make_unique<SqliteConn>(m_path);  // fails here, at start, when it cannot open
        // The write-ahead log is copied into the database by a thread of its
        // own, a few times a second, so that no commit waits for the copy and
        // its flush to disk.
        m_checkpointer = std::thread([this] {
            std::unique_ptr<SqliteConn> conn;
            std::unique_lock<std::mutex> lock(m_stopMutex);
            while (!m_stop) {
                m_stopWake.wait_for(lock, std::chrono::milliseconds(250));
                if (m_stop) break;
                try {
                    if (!conn) conn = std::make_unique<SqliteConn>(m_path);
                    conn->Query("PRAGMA wal_checkpoint(PASSIVE)");
                } catch (const DbError&) {
                    conn.reset();  // tried again at the next turn
                }
            }
        });
    }
    ~SqliteDatabase() override {
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            m_stop = true;
        }
        m_stopWake.notify_all();
        m_checkpointer.join();
    }
    DbKind Kind() const override { return DbKind::SQLite; }

protected:
    std::unique_ptr<DbConn> Connect() override { return std::make_unique<SqliteConn>(m_path); }

    void WriteOnce(const std::function<void(DbConn&)>& work) override {
        Job job;
        job.work = &work;
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_queue.push_back(&job);
        // Until another caller's batch has taken this transaction, or no batch is being written.
        job.wake.wait(lock, [&] { return job.done || !m_batchBeingWritten; });
        if (!job.done) {
            m_batchBeingWritten = true;
            while (!job.done) {
                const size_t n = std::min(kBatch, m_queue.size());
                std::vector<Job*> batch(m_queue.begin(), m_queue.begin() + static_cast<long>(n));
                m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(n));
                lock.unlock();
                WriteBatch(batch);
                lock.lock();
                // The callers of this batch return.
                for (Job* j : batch) {
                    j->done = true;
                    if (j != &job) j->wake.notify_one();
                }
            }
            // The first of those still queued writes the next batch.
            m_batchBeingWritten = false;
            if (!m_queue.empty()) m_queue.front()->wake.notify_one();
        }
        lock.unlock();
        if (job.error) std::rethrow_exception(job.error);
    }

private:
    struct Job {
        const std::function<void(DbConn&)>* work = nullptr;
        std::exception_ptr error;
        bool done = false;  // its batch has been written (under m_queueMutex)
        std::condition_variable wake;
    };
    // A batch takes at most this many transactions (their callers wait for its commit).
    static constexpr size_t kBatch = 64;

    void WriteBatch(const std::vector<Job*>& batch) {
        SqliteConn& c = *m_writing;
        try {
            c.Begin();
            for (Job* job : batch) {
                c.Exec("SAVEPOINT one");
                try {
                    (*job->work)(c);
                    c.Exec("RELEASE one");
                } catch (...) {
                    job->error = std::current_exception();
                    c.Exec("ROLLBACK TO one");
                    c.Exec("RELEASE one");
                }
            }
            c.Commit();
        } catch (...) {
            // The batch did not commit: each transaction that had not failed on
            // its own fails with it (a busy or failed write is retried by its caller).
            const std::exception_ptr failed = std::current_exception();
            c.Rollback();
            for (Job* job : batch)
                if (!job->error) job->error = failed;
        }
    }

    std::string m_path;
    std::unique_ptr<SqliteConn> m_writing;  // the connection every write runs on
    std::mutex m_queueMutex;
    std::vector<Job*> m_queue;  // transactions waiting for a batch
    bool m_batchBeingWritten = false;
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stop = false;
    std::thread m_checkpointer;
};

// --- PostgreSQL ------------------------------------------------------------------

// "?" placeholders become $1, $2, ... (our statements hold no "?" in literals).
std::string Renumber(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?') out += "$" + std::to_string(++n);
        else out += c;
    }
    return out;
}

class PgConn : public DbConn {
public:
    explicit PgConn(const std::string& url) {
        m_conn = PQconnectdb(url.c_str());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            std::string e = PQerrorMessage(m_conn);
            PQfinish(m_conn);
            m_conn = nullptr;
            // The connection text may carry a password: it is not repeated here.
            throw DbError("cannot connect to PostgreSQL: " + e, false);
        }
        Exec("SET client_min_messages TO warning");
    }
    ~PgConn() override { PQfinish(m_conn); }

    DbRows Query(const std::string& sql, const DbParams& params = {}) override {
        DbRows rows;
        PGresult* r = Run(sql, params);
        const int nr = PQntuples(r), nc = PQnfields(r);
        for (int i = 0; i < nr; ++i) {
            DbRow row;
            for (int c = 0; c < nc; ++c) {
                if (PQgetisnull(r, i, c)) row.cols.emplace_back(std::nullopt);
                else row.cols.emplace_back(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
            }
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return rows;
    }
    int64_t Exec(const std::string& sql, const DbParams& params = {}) override {
        PGresult* r = Run(sql, params);
        const char* t = PQcmdTuples(r);
        int64_t n = (t && *t) ? std::stoll(t) : 0;
        PQclear(r);
        return n;
    }
    void Begin() override { Exec("BEGIN", {}); }
    void BeginRead() override { Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}); }
    void Commit() override { Exec("COMMIT", {}); }
    void Rollback() override {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    void LockPlayer(const std::string& playerId) override {
        Query("SELECT id FROM players WHERE id = ? FOR UPDATE", {playerId});
    }
    void LockMigrations() override { Query("SELECT pg_advisory_xact_lock(7419020)", {}); }
    bool Broken() const { return PQstatus(m_conn) != CONNECTION_OK; }

private:
    PGresult* Run(const std::string& sql, const DbParams& params) {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto* n = std::get_if<int64_t>(&params[i])) texts[i] = std::to_string(*n);
            else if (auto* s = std::get_if<std::string>(&params[i])) texts[i] = *s;
            else continue;
            values[i] = texts[i].c_str();
        }
        PGresult* r = nullptr;
        if (params.empty()) {
            // Transaction control, migrations and the like run as they are.
            r = PQexec(m_conn, sql.c_str());
        } else {
            // A statement with parameters is prepared once per connection and kept.
            auto it = m_statements.find(sql);
            if (it == m_statements.end()) {
                const std::string name = "qv" + std::to_string(m_statements.size() + 1);
                PGresult* p =
                    PQprepare(m_conn, name.c_str(), Renumber(sql).c_str(), static_cast<int>(params.size()), nullptr);
                if (PQresultStatus(p) != PGRES_COMMAND_OK) return Check(p);
                PQclear(p);
                it = m_statements.emplace(sql, name).first;
            }
            r = PQexecPrepared(m_conn, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                               nullptr, 0);
        }
        return Check(r);
    }
    PGresult* Check(PGresult* r) {
        const auto st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const std::string code = state ? state : "";
        std::string e = PQresultErrorMessage(r);
        PQclear(r);
        // 40001 serialization failure, 40P01 deadlock, 23505 unique violation (a racing insert).
        const bool retry = code == "40001" || code == "40P01" || code == "23505";
        throw DbError("PostgreSQL: " + e, retry);
    }
    std::unordered_map<std::string, std::string> m_statements;  // SQL -> prepared statement name
    PGconn* m_conn = nullptr;
};

class PgDatabase : public Database {
public:
    PgDatabase(std::string url, int pool) : m_url(std::move(url)) { m_poolSize = static_cast<size_t>(pool); }
    DbKind Kind() const override { return DbKind::PostgreSQL; }

protected:
    std::unique_ptr<DbConn> Connect() override { return std::make_unique<PgConn>(m_url); }

private:
    std::string m_url;
};

}  // namespace

// Chooses by prefix: "sqlite:data.db" opens the file data.db, while a PostgreSQL address goes to
// libpq whole. Other addresses throw.
std::unique_ptr<Database> Database::Open(const std::string& url, int poolSize) {
    if (poolSize < 1) poolSize = 1;
    std::unique_ptr<Database> db;
    if (url.rfind("sqlite:", 0) == 0) {
        const std::string path = url.substr(7);
        if (path.empty()) throw DbError("the database address sqlite: names no file", false);
        db = std::make_unique<SqliteDatabase>(path, poolSize);
    } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        db = std::make_unique<PgDatabase>(url, poolSize);
    } else {
        throw DbError("the database address must start with sqlite: or postgresql://", false);
    }
    db->WithConn([](DbConn&) {});  // fails here, at start, when it cannot connect
    return db;
}

// Reuses the connection returned last, or opens a new one. Connecting happens outside the lock, so
// a slow connection does not hold up other threads.
std::unique_ptr<DbConn> Database::Acquire() {
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        if (!m_idle.empty()) {
            auto c = std::move(m_idle.back());
            m_idle.pop_back();
            return c;
        }
    }
    return Connect();
}

void Database::Release(std::unique_ptr<DbConn> c) {
    // A lost PostgreSQL connection is closed by leaving with it, so that it is not lent out again.
    if (auto* pg = dynamic_cast<PgConn*>(c.get()); pg && pg->Broken()) return;
    std::lock_guard<std::mutex> lock(m_poolMutex);
    // The pool limits idle connections, not open ones: with a size of 2 and five in use at once,
    // two are kept and three closed on return.
    if (m_idle.size() < m_poolSize) m_idle.push_back(std::move(c));
}

// Gives no transaction, retry or write mutex. If work throws, the connection is closed instead of
// going back to the pool.
void Database::WithConn(const std::function<void(DbConn&)>& work) {
    auto c = Acquire();
    work(*c);
    Release(std::move(c));
}

namespace {
constexpr int kAttempts = 8;

// Runs `once` until it does not fail with a failure marked `retry`, a few times at most.
void Retried(const std::function<void()>& once) {
    for (int attempt = 1;; ++attempt) {
        try {
            once();
            return;
        } catch (const DbError& e) {
            if (!e.retry || attempt == kAttempts) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt));
        }
    }
}
}  // namespace

void Database::Transaction(const std::function<void(DbConn&)>& work) {
    Retried([&] { WriteOnce(work); });
}

void Database::Snapshot(const std::function<void(DbConn&)>& work) {
    Retried([&] { Run(work, false); });
}

void Database::Run(const std::function<void(DbConn&)>& work, bool writes) {
    auto c = Acquire();
    try {
        if (writes) c->Begin();
        else c->BeginRead();
        work(*c);
        c->Commit();
    } catch (...) {
        c->Rollback();
        Release(std::move(c));
        throw;
    }
    Release(std::move(c));
}

}  // namespace qvserver
