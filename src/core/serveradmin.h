#pragma once

#include "connection.h"

#include <QString>

// Statements about whole databases on a PostgreSQL server (CREATE and DROP
// DATABASE), which run outside a transaction, take no parameters and cannot
// be prepared: each runs as plain text on a connection of its own to the
// server's maintenance database, so the caller's connections stay as they are.
namespace ServerAdmin {

// Runs `sql` on the server of `server`. Throws DbError.
void run(const ConnectionParams& server, const QString& sql);

// A database name quoted for such a statement, in its own letter case.
QString quoted(const QString& database);

// Whether the server holds a database of that name.
bool exists(const ConnectionParams& server, const QString& database);

} // namespace ServerAdmin
