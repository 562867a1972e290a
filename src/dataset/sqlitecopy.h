#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Whole-database copies through SQLite's online backup, never as a file copy:
// a database others are writing is read consistently, and a database being
// replaced changes in one write transaction of its own.
namespace SqliteCopy {

// Called between steps with the pages done and the pages in all; it may
// throw to stop the copy.
using Progress = std::function<void(int done, int total)>;

// Writes the database open on `from` into the file `target` (made private,
// replaced if present). Throws DbError; the target is then incomplete.
void copyOut(const QSqlDatabase& from, const QString& target, const Progress& progress = {});

// Replaces every page of the database open on `into` with the file `source`.
// Until the last page is written the database stays as it was; a failure or a
// stop part-way rolls it back. Throws DbError.
void copyIn(const QString& source, const QSqlDatabase& into, const Progress& progress = {});

// Opens `file` read-only and runs PRAGMA integrity_check: empty when the file
// is a whole SQLite database, else what is wrong. Also lists its tables.
QString integrityProblem(const QString& file, QStringList* tables = nullptr);

} // namespace SqliteCopy
