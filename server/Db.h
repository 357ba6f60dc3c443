// The storage layer of the backend: one interface over SQLite (the embedded
// default) and PostgreSQL (for several instances sharing one database).
// Statements are written once with "?" placeholders and always run with bound
// parameters; the PostgreSQL side renumbers them to $1, $2, ...
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace qvserver {

using DbValue = std::variant<std::nullptr_t, int64_t, std::string>;
using DbParams = std::vector<DbValue>;

struct DbRow {
    std::vector<std::optional<std::string>> cols;
    bool IsNull(size_t i) const { return i >= cols.size() || !cols[i].has_value(); }
    std::string Text(size_t i) const { return IsNull(i) ? std::string() : *cols[i]; }
    int64_t Int(size_t i) const;
};
using DbRows = std::vector<DbRow>;

// A failed statement. `retry` marks the failures that another attempt of the
// whole transaction may cure (a busy database, a serialization conflict, two
// first logins racing to create the same row).
struct DbError : std::runtime_error {
    bool retry = false;
    DbError(const std::string& what, bool retry_) : std::runtime_error(what), retry(retry_) {}
};

enum class DbKind { SQLite, PostgreSQL };

class DbConn {
public:
    virtual ~DbConn() = default;
    virtual DbRows Query(const std::string& sql, const DbParams& params = {}) = 0;
    // Runs a statement and answers the number of rows it changed.
    virtual int64_t Exec(const std::string& sql, const DbParams& params = {}) = 0;
    // Starts a transaction that may write (SQLite takes the write lock at once).
    virtual void Begin() = 0;
    // Starts a transaction that only reads: every statement of it sees the
    // database as one moment left it, and no writer waits for it.
    virtual void BeginRead() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Locks one player's row until the transaction ends, so that requests of
    // the same player run one after the other. SQLite's write lock already does.
    virtual void LockPlayer(const std::string& playerId) = 0;
    // Takes the lock that keeps two instances from migrating at once.
    virtual void LockMigrations() = 0;
};

class Database {
public:
    // "sqlite:PATH" or "postgresql://...". Throws DbError with a readable reason.
    static std::unique_ptr<Database> Open(const std::string& url, int poolSize);
    virtual ~Database() = default;
    virtual DbKind Kind() const = 0;

    // Runs `work` inside one transaction: committed when it returns, rolled
    // back when it throws, and returns (or throws) once that is done. Retried
    // a few times on failures marked `retry`; `work` must therefore only touch
    // the database (and not start another transaction). On PostgreSQL it runs
    // on a pooled connection of the calling thread; on SQLite on the one
    // writing connection, in a batch with others' transactions, possibly on
    // another caller's thread (see SqliteDatabase in Db.cpp), so it reads no
    // thread-local state.
    void Transaction(const std::function<void(DbConn&)>& work);
    // Runs `work` inside one read-only transaction (a snapshot: its reads agree
    // with each other) on a pooled connection, without the write lock. Retried
    // like Transaction.
    void Snapshot(const std::function<void(DbConn&)>& work);
    // Runs `work` on a pooled connection without a transaction.
    void WithConn(const std::function<void(DbConn&)>& work);

protected:
    virtual std::unique_ptr<DbConn> Connect() = 0;
    // One attempt of a transaction that writes: the calling thread's, on a pooled connection unless a
    // database runs its writes otherwise.
    virtual void WriteOnce(const std::function<void(DbConn&)>& work) { Run(work, true); }
    // One attempt of a transaction on a pooled connection of the calling thread.
    void Run(const std::function<void(DbConn&)>& work, bool writes);

private:
    std::unique_ptr<DbConn> Acquire();
    void Release(std::unique_ptr<DbConn> c);
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<DbConn>> m_idle;

protected:
    size_t m_poolSize = 8;
};

}  // namespace qvserver
