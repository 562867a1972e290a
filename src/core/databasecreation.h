#pragma once

#include "dberror.h"
#include "startercontent.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class Catalog;
class Connection;

// Building a new, empty database from the schema. The connection code, the
// set-up program and "Remove All Data" all go through here.
namespace DatabaseCreation {

// Every database records the schema version it was made or last upgraded by.
// Opening an older one upgrades it in one transaction (new tables, columns
// with their defaults, indexes, then the data steps of each version passed);
// a newer one is refused with this error, whose text tells the user what to do.
class SchemaTooNew : public DbError {
public:
    SchemaTooNew(int stored, int known);
};

// What an upgrade reports as it goes, for the user to see: the step it is
// making and how far that step has come (`done` of `total`; both 0 while
// the step cannot tell). Called between statements, never during one.
using UpgradeProgress = std::function<void(const QString& step, qint64 done, qint64 total)>;

// An upgrade step failed: the message names the step, and the database is
// left as it was before the upgrade began (one transaction).
class UpgradeFailed : public DbError {
public:
    UpgradeFailed(const QString& step, const DbError& cause);
};

// Makes `target` the connection's catalog and brings the database up to it
// (what the two functions below do for the program's own schemas).
void upgradeDatabase(Connection& connection, const Catalog& target);

// Upgrades an existing business database (a server's, say) to this program's
// schema; a database without any of our tables is left alone.
void upgradeBusinessDatabase(Connection& connection, const UpgradeProgress& progress = {});

// What the structural upgrade compares: a digest of tables, columns and indexes.
QString fingerprint(const Catalog& catalog);

// The data changes that come with schema version `version` (after its new
// tables and columns exist); see schema/upgrades.cpp.
void runUpgradeStep(Connection& connection, int version);
// What that step does, as the upgrade shows it; empty for a version without one.
QString upgradeStepName(int version);

// Creates or upgrades every table and view of the business database and,
// when the database was empty, the rows it needs to open and log in: the
// company row, the five account categories, the default-accounts row and the
// current calendar year as the first financial year. A database made here
// from nothing also gets what a shop needs on its first day
// (startercontent.h), unless `starter` says without. One transaction.
void createBusinessDatabase(Connection& connection, StarterContent::Choice starter = StarterContent::With,
                            const UpgradeProgress& progress = {});

// A row with every column at its empty value (0, false, empty text) unless
// given, so that SQL comparisons such as "Save1 = 0" find it as the screens
// do. The new row's automatic key (or the key given), else 0.
qint64 insertRow(Connection& connection, const QString& table, const QVariantMap& values);

// The same for the workstation database "Company.db": its tables and the
// workstation row with the settings of a new workstation (SQLite business
// database, station number 1).
void createWorkstationDatabase(Connection& connection);

} // namespace DatabaseCreation
