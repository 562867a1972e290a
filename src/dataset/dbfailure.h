#pragma once

#include "dberror.h"

#include <QString>

class QSqlError;

// The one translation of what a database driver reports into words a shop's
// staff understand. The driver's text often names columns, constraints and
// even the values typed, and once came with a whole statement appended; none
// of that is shown. It is written, without the values, to the error log in
// the working directory, where an administrator can read it.
namespace DbFailures {

// The kind of failure from the driver's error code (a PostgreSQL or ODBC
// SQLSTATE, or an SQLite result code) and, where a driver gives no code
// (a connection that has gone), from its text.
DbFailure classify(const QString& nativeCode, const QString& driverText);

// What the user reads for each kind: what failed and what to do.
QString message(DbFailure kind);

// The same for a failure of a database file on this computer, which names
// the file and its folder; `message` for kinds a file does not explain.
QString fileMessage(DbFailure kind, const QString& path);

// A file as messages name it: "Varedizov2.db" in /its/folder.
QString where(const QString& path);

// The driver's text made fit for the log: only its first line (PostgreSQL
// appends DETAIL lines that repeat the row's values), and every quoted part
// that the statement itself does not contain (a value typed by the user)
// replaced by "...". Cut to a sensible length.
QString withoutValues(const QString& driverText, const QString& sql);

// Classifies, writes the log entry and returns the error to throw. `sql` is
// the statement with its placeholders (bound values are never logged);
// `file`, for a database file on this computer, is named in the message.
DbError translate(const QSqlError& error, const QString& sql, const QString& connectionName,
                  const QString& file = {});

} // namespace DbFailures

namespace ErrorLog {
// "Storvane.log" in the working directory.
QString path();
// Appends one entry with the time; a log that cannot be written is skipped
// (a failing log must not hide the failure it reports). A log grown past
// 1 MB is moved aside to "Storvane.log.old" first.
void write(const QString& entry);
} // namespace ErrorLog
