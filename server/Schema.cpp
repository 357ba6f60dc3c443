/*
 * Brings a database up to the tables this server works with and keeps the salt stored in it.
 * Migrate walks the list in Migrations() from the lowest number to the highest, and the rows of
 * schema_migrations say which entries a database already has, so a restart on an up-to-date
 * database changes no table. ServerSalt reads and writes server_settings, a table that migration 1
 * creates, so it must run after Migrate. The schema grows by appending an entry with the next
 * number: editing an entry has no effect on a database that has recorded it.
 */
#include "server/Schema.h"

#include <vector>

#include "server/Clock.h"
#include "server/Security.h"

namespace qvserver {

namespace {

// One numbered step of the schema. The number alone decides whether a database has the step; the
// name is only stored beside it.
struct Migration {
    // Must be unique and rise along the list. A repeated number would be skipped, because the row
    // of the first entry with it is found, and the last entry is taken as the newest.
    int version;
    const char* name;
    // Run in this order inside one transaction, so a table stands before those that reference it:
    // players comes before player_items, gs_accounts before auth_codes.
    std::vector<const char*> statements;
};

// Written in the SQL that SQLite and PostgreSQL both read.
const std::vector<Migration>& Migrations() {
    // Built once, on the first call, and shared by reference afterwards. Columns added to a table
    // that may already hold rows need a default or must allow null: migration 4 gives best_score
    // and best_stage 0 for existing players, while account_id stays null for logins made before
    // it. The unique index on logins (player_id, kind) limits a player to one login of each kind.
    static const std::vector<Migration> list = {
        {1,
         "players, items, progress, logins, sessions",
         {
             "CREATE TABLE server_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE players ("
             " id TEXT PRIMARY KEY,"
             " display_name TEXT NOT NULL DEFAULT '',"
             " created_at BIGINT NOT NULL,"
             " coins BIGINT NOT NULL,"
             " level BIGINT NOT NULL,"
             " exp BIGINT NOT NULL,"
             " last_rewarded_time TEXT NOT NULL DEFAULT '',"
             " last_reward_at BIGINT,"
             " exp_booster_infos TEXT NOT NULL DEFAULT '',"
             " review_reward_paid BIGINT NOT NULL DEFAULT 0,"
             " video_credit BIGINT NOT NULL DEFAULT 0,"
             " last_video_at BIGINT NOT NULL DEFAULT 0,"
             " last_challenge_coin_at BIGINT NOT NULL DEFAULT 0,"
             " data_version BIGINT NOT NULL DEFAULT 0,"
             " readonly_version BIGINT NOT NULL DEFAULT 0)",
             "CREATE TABLE player_items ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " item_id TEXT NOT NULL,"
             " instance_id TEXT NOT NULL,"
             " granted_at BIGINT NOT NULL,"
             " PRIMARY KEY (player_id, item_id))",
             "CREATE TABLE player_challenges ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " challenge_id TEXT NOT NULL,"
             " cleared_lv BIGINT NOT NULL,"
             " PRIMARY KEY (player_id, challenge_id))",
             "CREATE TABLE user_data ("
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " key TEXT NOT NULL,"
             " value TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL,"
             " PRIMARY KEY (player_id, key))",
             // A way of signing in: kind "device", "custom" or "google" and the
             // salted hash of its identifier.
             "CREATE TABLE logins ("
             " kind TEXT NOT NULL,"
             " key_hash TEXT NOT NULL,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (kind, key_hash))",
             "CREATE UNIQUE INDEX logins_one_google_per_player ON logins (player_id, kind)",
             // Session tickets by their salted hash: kind "client" (a player)
             // or "gs" (a game-services account).
             "CREATE TABLE sessions ("
             " ticket_hash TEXT PRIMARY KEY,"
             " kind TEXT NOT NULL,"
             " subject TEXT NOT NULL,"
             " expires_at BIGINT NOT NULL)",
         }},
        {2,
         "game-services accounts, authorisation codes, leaderboards",
         {
             "CREATE TABLE gs_accounts ("
             " id TEXT PRIMARY KEY,"
             " name TEXT NOT NULL UNIQUE,"
             " display_name TEXT NOT NULL,"
             " salt TEXT NOT NULL,"
             " secret_hash TEXT NOT NULL,"
             " iterations BIGINT NOT NULL,"
             " created_at BIGINT NOT NULL)",
             "CREATE TABLE auth_codes ("
             " code_hash TEXT PRIMARY KEY,"
             " account_id TEXT NOT NULL REFERENCES gs_accounts(id),"
             " expires_at BIGINT NOT NULL,"
             " used BIGINT NOT NULL DEFAULT 0)",
             "CREATE TABLE leaderboard_entries ("
             " board TEXT NOT NULL,"
             " account_id TEXT NOT NULL REFERENCES gs_accounts(id),"
             " value BIGINT NOT NULL,"
             " achieved_at BIGINT NOT NULL,"
             " PRIMARY KEY (board, account_id))",
             "CREATE INDEX leaderboard_order ON leaderboard_entries (board, value DESC, achieved_at ASC)",
         }},
        {3,
         "expiry indexes",
         {
             "CREATE INDEX sessions_expiry ON sessions (subject, expires_at)",
             "CREATE INDEX auth_codes_expiry ON auth_codes (expires_at)",
         }},
        {4,
         "games, confirmed bests, the account of a game-services login",
         {
             // A game the server opened with startGame: its window runs from
             // its start to the start of the player's next game (closed_ms) or
             // to its result; a game takes one result (reported_ms).
             "CREATE TABLE games ("
             " id TEXT PRIMARY KEY,"
             " player_id TEXT NOT NULL REFERENCES players(id),"
             " mode BIGINT NOT NULL,"
             " challenge_id TEXT NOT NULL DEFAULT '',"
             " start_set BIGINT NOT NULL DEFAULT 0,"
             " seed BIGINT NOT NULL,"
             " started_ms BIGINT NOT NULL,"
             " closed_ms BIGINT,"
             " reported_ms BIGINT)",
             "CREATE INDEX games_player ON games (player_id, started_ms)",
             // The best score and stage that results confirmed: the most a
             // leaderboard takes from the player's game-services account.
             "ALTER TABLE players ADD COLUMN best_score BIGINT NOT NULL DEFAULT 0",
             "ALTER TABLE players ADD COLUMN best_stage BIGINT NOT NULL DEFAULT 0",
             // The game-services account of a "google" login (the key is a hash).
             "ALTER TABLE logins ADD COLUMN account_id TEXT",
             "CREATE INDEX logins_account ON logins (account_id)",
         }},
        {5,
         "rate buckets shared by instances",
         {
             // A token bucket by key ("player:ID", "accounts:ADDRESS"), in
             // millionths of a request, for the limits that several instances
             // on one PostgreSQL share.
             "CREATE TABLE rate_buckets (key TEXT PRIMARY KEY, tokens BIGINT NOT NULL, updated_ms BIGINT NOT NULL)",
             "CREATE INDEX rate_buckets_age ON rate_buckets (updated_ms)",
         }},
    };
    return list;
}

}  // namespace

// Reads the list alone, without a database. back() needs the list to be non-empty and its last
// entry to carry the highest number.
int LatestSchemaVersion() { return Migrations().back().version; }

// Works in three steps: make sure the record table exists, apply each entry that has no row in it,
// then refuse a database that is ahead of this list. Calling it again is harmless, since recorded
// entries are skipped.
int Migrate(Database& db) {
    db.Transaction([](DbConn& c) {
        // Taken before the CREATE, because on PostgreSQL two sessions creating the same table at
        // once can collide even with IF NOT EXISTS.
        c.LockMigrations();
        c.Exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, name TEXT NOT NULL, applied_at "
            "BIGINT NOT NULL)");
    });
    int current = 0;
    for (const auto& m : Migrations()) {
        // Each entry has a transaction of its own. If migration 4 fails, 1 to 3 stay recorded and
        // the next start resumes at 4.
        db.Transaction([&](DbConn& c) {
            // The lock must come before the lookup: checked the other way round, two instances
            // could both find no row and both run the statements.
            c.LockMigrations();
            // Another instance may have applied it while this one waited.
            if (!c.Query("SELECT version FROM schema_migrations WHERE version = ?", {int64_t(m.version)}).empty())
                return;
            for (const char* sql : m.statements) c.Exec(sql);
            // Written in the same transaction as the statements, so a version is never recorded
            // without its tables, nor the tables kept without the record.
            c.Exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
                   {int64_t(m.version), std::string(m.name), NowSeconds()});
        });
        // Also reached for a skipped entry, since the return above leaves only the lambda. On a
        // database at version 3, entries 1 to 3 are skipped, 4 and 5 are applied, and current ends
        // at 5.
        current = m.version;
    }
    db.WithConn([&](DbConn& c) {
        // Every entry of the list has a row by now, so the maximum can differ from current only by
        // being higher.
        auto rows = c.Query("SELECT MAX(version) FROM schema_migrations");
        const int64_t newest = rows.empty() ? 0 : rows[0].Int(0);
        // With 6 recorded and a list that ends at 5, start-up stops here, before the server works
        // on tables it does not know.
        if (newest > current)
            throw DbError("the database has schema version " + std::to_string(newest) + ", newer than this server's " +
                              std::to_string(current),
                          false);
    });
    return current;
}

// Offers a fresh random salt and then reads back whichever one is stored. The stored value has to
// stay the same for the life of the database: tickets, codes and login identifiers are found by
// hashes made with it, and under another salt none of them would match.
std::string ServerSalt(Database& db) {
    std::string salt;
    db.Transaction([&](DbConn& c) {
        // On later starts, or when another instance was first, the name is already there and the
        // new value is dropped.
        c.Exec("INSERT INTO server_settings (name, value) VALUES ('id_salt', ?) ON CONFLICT (name) DO NOTHING",
               {RandomHex(32)});
        auto rows = c.Query("SELECT value FROM server_settings WHERE name = 'id_salt'");
        if (rows.empty()) throw DbError("the server salt could not be stored", false);
        // Taken from the row and not from the value generated above, which may have lost to an
        // earlier one.
        salt = rows[0].Text(0);
    });
    return salt;
}

}  // namespace qvserver
