#pragma once

#include "dberror.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class Prompter;

// Backing up and restoring the business database with the database's own
// tools: SQLite's online backup, PostgreSQL's pg_dump and pg_restore. The
// file backed up and replaced is always the one the connection has open.
namespace DatabaseBackup {

// Percent done, 0 to 100; it may throw to stop the work (the live database
// then stays as it was).
using Progress = std::function<void(int percent)>;

// A chosen file that is not a whole backup of a business database.
class NotABackup : public DbError {
public:
    using DbError::DbError;
};

// Writes a backup of the open database to `file`, first under a temporary
// name in the same folder that is renamed at the end, so an existing backup
// is replaced only by a whole one. Throws DbError.
void backupTo(Connection& business, const QString& file, const Progress& progress = {});

// Throws NotABackup when `file` is not a whole backup of a business database
// of this program's schema or an older one. A backup is known by what only
// this program's databases carry: their schema version record, with the
// version and the digest of the schema, not by the names of a few tables.
void checkBackup(Connection& business, const QString& file);

// Replaces the database's contents with the backup in `file`. Every check
// runs on the backup before the database is touched: checkBackup, and for a
// backup of an older schema its upgrade, made on a copy of its own (a file
// beside the database, a database of its own on the server) that then
// replaces the database already upgraded. The replacement is one
// transaction: a failure or a stop part-way leaves the database as it was.
// The connection is opened again afterwards, so its datasets must be
// re-read. Throws DbError.
void restoreFrom(Connection& business, const QString& file, const Progress& progress = {});

// Empties every table of the business database in one transaction.
void removeAllData(Connection& business);

// The file a backup to `folder` on `day` is written to: one a day of the
// month for a file database, one a date for a server.
QString backupFileName(const Connection& business, const QString& folder, const QDate& day);

// The backup screen's destinations (`BackupSetup`'s first row) in the order
// backed up: "Local Drive", "Flash Disk", "Google Drive"; empty ones kept.
QStringList destinations(Connection& business);

// Backs up into every destination set. Every failure is shown, naming the
// folder; returns false when any destination failed.
bool backupToDestinations(Connection& business, Prompter& prompter, const QDate& day = QDate::currentDate(),
                          const Progress& progress = {});

// The "Restore" button after the file is chosen: asks first, then restores.
// Returns true when the database was replaced; on Cancel or failure the
// database and the connection stay as they were (a failure is shown).
// `beforeReplace` runs once the user has agreed, before the connection is
// closed (the program closes its cursors on the database there).
bool restoreAsked(Connection& business, Prompter& prompter, const QString& file, const Progress& progress = {},
                  const std::function<void()>& beforeReplace = {});

// "Remove All Data": asks twice, backs up into the destinations, and only
// when every backup was written empties the tables. Returns true when removed.
bool removeAllDataAsked(Connection& business, Prompter& prompter, const QDate& day = QDate::currentDate());

} // namespace DatabaseBackup
