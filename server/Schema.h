// The database schema, created and brought up to date by numbered migrations
// when the server starts. Each migration runs once, in its own transaction,
// and is recorded in schema_migrations; several instances starting at once on
// one PostgreSQL database take turns.
#pragma once
#include <string>

#include "server/Db.h"

namespace qvserver {

// Applies the migrations the database lacks; answers the schema version.
// Throws DbError when a migration fails (nothing of it stays) or when the
// database holds a newer schema than this server knows.
int Migrate(Database& db);
// The newest schema version this server knows.
int LatestSchemaVersion();
// The server's own salt for hashing identifiers and tickets, made at first start.
std::string ServerSalt(Database& db);

}  // namespace qvserver
