/*
 * Backs up, checks, restores and empties the business database, for an SQLite file in-process and
 * for PostgreSQL through pg_dump and pg_restore. A backup is written under a temporary name and
 * renamed when complete. A restore first checks that the file is one of this program's databases,
 * brings an older one up to date on a separate copy, and only then replaces the live data. The
 * functions that ask the user wrap the plain ones and turn database errors into messages and a
 * false result.
 */
#include "databasebackup.h"

#include "connection.h"
#include "databasecreation.h"
#include "privatefile.h"
#include "prompter.h"
#include "schema.h"
#include "serveradmin.h"
#include "sqlitecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <optional>

#include <filesystem>
#include <system_error>

namespace {

bool isSqlite(const Connection& c) { return c.params().type == ConnectionParams::Type::Sqlite; }
bool isPostgres(const Connection& c) { return c.params().type == ConnectionParams::Type::Postgres; }

// Tables every business database has had since its first version; a file
// without them is not a backup of one.
const QStringList& markerTables()
{
    static const QStringList t{QStringLiteral("Company"), QStringLiteral("Users"), QStringLiteral("Sales_Main"),
                               QStringLiteral("Transection")};
    return t;
}

// Used because this rename replaces an existing target, which QFile::rename() refuses to do. Both
// names must lie on the same file system; a failure comes back as false, not as an exception.
bool renameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

// Rounds down and stays within 0 to 100: 3 of 8 gives 37, and an unknown total of 0 gives 0.
int percent(int done, int total) { return total <= 0 ? 0 : qBound(0, done * 100 / total, 100); }

// pg_dump and pg_restore run as their own processes against the connection's
// server, with its password in their environment rather than their command line.
class PgTool {
public:
    PgTool(const ConnectionParams& params, const QString& program) : program_(program), params_(params)
    {
        // Starts from the program's own environment, so the tools are still found through its
        // PATH.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With an empty password the variable is left as inherited, so the client library can
        // still use its own password file.
        if (!params_.password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), params_.password);
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(params_.connectTimeoutSeconds));
        // Another workstation holding a table makes the restore fail rather
        // than wait without end.
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=30000"));
        process_.setProcessEnvironment(env);
    }

    // Runs the tool; `step` is called for each line of its verbose output
    // that matches `marker`, and may throw to stop it.
    bool run(QStringList args, const QString& marker, const std::function<void()>& step)
    {
        args << QStringLiteral("-h") << params_.host << QStringLiteral("-p") << QString::number(params_.port);
        if (!params_.user.isEmpty())
            args << QStringLiteral("-U") << params_.user;
        // Makes the tool fail when a password is missing, instead of waiting at a prompt nobody
        // can see.
        args << QStringLiteral("--no-password");
        process_.start(program_, args);
        if (!process_.waitForStarted(30000))
            throw DbError(QStringLiteral("%1 could not be started: install the PostgreSQL client tools.").arg(program_));
        try {
            QByteArray pending;
            while (process_.state() != QProcess::NotRunning) {
                // Waits at most 200 ms at a time, so the loop also notices a tool that ends
                // without printing anything more.
                process_.waitForReadyRead(200);
                pending += process_.readAllStandardError();
                int nl;
                // Output arrives in pieces that may end mid-line; the part after the last newline
                // stays in `pending` until the rest comes.
                while ((nl = pending.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(pending.left(nl));
                    pending.remove(0, nl + 1);
                    if (line.contains(marker)) {
                        if (step)
                            step();
                    } else if (!line.contains(QLatin1String(": processing")) && !line.contains(QLatin1String(": dumping"))
                               && !line.contains(QLatin1String(": creating")) && !line.contains(QLatin1String(": dropping"))
                               && !line.contains(QLatin1String(": reading")) && !line.contains(QLatin1String(": executing"))) {
                        errors_ << line;
                    }
                }
            }
        } catch (...) {
            // When a step throws, the tool is stopped and waited for before the error goes on, so
            // it is no longer writing when the caller removes the file.
            process_.kill();
            process_.waitForFinished(30000);
            throw;
        }
        process_.waitForFinished(-1);
        // The exit code means something only after a normal exit, so a crashed tool is ruled out
        // first.
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QByteArray output() { return process_.readAllStandardOutput(); }
    const QStringList& errors() const { return errors_; }

private:
    QString program_;
    ConnectionParams params_;
    QProcess process_;
    QStringList errors_;
};

void pgBackup(const ConnectionParams& db, const QString& temp, const DatabaseBackup::Progress& progress)
{
    // The schema's table count stands in for the number of tables in the dump, so progress is an
    // estimate: with 50 tables, the tenth line gives 20.
    const int tables = qMax(1, int(Schema::business().tables().size()));
    int done = 0;
    PgTool dump(db, QStringLiteral("pg_dump"));
    // "-Fc" writes the custom archive format, which pg_restore needs for listing and for
    // restoring. The callers have already created the file at `temp`.
    const bool ok = dump.run({QStringLiteral("-Fc"), QStringLiteral("--verbose"), QStringLiteral("-f"), temp,
                              QStringLiteral("-d"), db.database},
                             QStringLiteral("dumping contents of table"), [&] {
                                 // Held at 99 even if the dump has more tables than the schema;
                                 // backupTo() reports 100 once the file has its final name.
                                 if (progress)
                                     progress(qMin(99, percent(++done, tables)));
                             });
    if (!ok)
        throw DbError(QStringLiteral("The server database could not be backed up. Check the connection to the server and try again."));
}

QString named(const QString& file)
{
    return QDir::toNativeSeparators(file);
}

DatabaseBackup::NotABackup notOurs(const QString& file)
{
    return DatabaseBackup::NotABackup(QStringLiteral("\"%1\" is not a backup of this program's database.").arg(named(file)));
}

// What only this program's business databases carry: the record of the
// schema they were made by, a version and the digest of that schema.
struct Stamp {
    int version = 0;
    QString fingerprint;
};

bool isDigest(const QString& s)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(s).hasMatch();
}

// Throws NotABackup unless the stamp is one this program restores.
void checkStamp(const std::optional<Stamp>& stamp, const QString& file)
{
    // Tested before the version, so a foreign file is not described as coming from a newer
    // program. An older version passes and is upgraded later.
    if (!stamp || stamp->version < 1 || !isDigest(stamp->fingerprint))
        throw notOurs(file);
    if (stamp->version > Schema::business().version)
        throw DatabaseBackup::NotABackup(
            QStringLiteral("\"%1\" was made by a newer version of Storvane; install that version to restore it.").arg(named(file)));
}

// A backup of this program's schema needs no upgrade: it goes in as it is.
bool isCurrent(const Stamp& stamp)
{
    static const QString print = DatabaseCreation::fingerprint(Schema::business());
    // The same version with a different digest is not current either, and takes the way through an
    // upgraded copy.
    return stamp.version == Schema::business().version && stamp.fingerprint == print;
}

// The one row of `SchemaVersion` in an SQLite file, read without writing it.
std::optional<Stamp> sqliteStamp(const QString& file)
{
    // Qt keeps connections in one list by name, and adding a name in use would replace that
    // connection, so each check makes its own.
    const QString name = QStringLiteral("sv_backupcheck_") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<Stamp> stamp;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // A file without this table fails the query and leaves the stamp empty, which
            // checkStamp() reports as not being a backup.
            if (q.exec(QStringLiteral("SELECT Version, Fingerprint FROM SchemaVersion")) && q.next()) {
                stamp = Stamp{q.value(0).toInt(), q.value(1).toString()};
                // One row only, and the file readable past it.
                if (q.next() || q.lastError().isValid())
                    stamp.reset();
            }
        }
        db.close();
    }
    // Stands after the block so that the query and the database object are already gone; Qt wants
    // none in use when a connection is removed.
    QSqlDatabase::removeDatabase(name);
    return stamp;
}

Stamp sqliteCheck(const QString& file)
{
    QStringList tables;
    // Also fills `tables`, which the check for the known tables below needs.
    const QString problem = SqliteCopy::integrityProblem(file, &tables);
    if (!problem.isEmpty())
        throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" cannot be restored: %2").arg(named(file), problem));
    for (const QString& t : markerTables())
        if (!tables.contains(t, Qt::CaseInsensitive))
            throw notOurs(file);
    const auto stamp = sqliteStamp(file);
    checkStamp(stamp, file);
    // Valid to read, because checkStamp() has thrown if the stamp was empty.
    return *stamp;
}

// The dump's `SchemaVersion` rows, as pg_restore writes them out.
std::optional<Stamp> pgStamp(const QString& file)
{
    QProcess probe;
    // Without a target database pg_restore writes SQL text to its output, so the live server is
    // not involved.
    probe.start(QStringLiteral("pg_restore"),
                {QStringLiteral("--data-only"), QStringLiteral("--table=schemaversion"), QStringLiteral("--file=-"), file});
    if (!probe.waitForStarted(30000))
        throw DbError(QStringLiteral("pg_restore could not be started: install the PostgreSQL client tools."));
    probe.waitForFinished(-1);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Expects three lines in a row: the COPY line with these two columns in this order, one row,
    // and the closing "\.". The row's tab-separated cells are then the version and the digest.
    const qsizetype copy = lines.indexOf(QRegularExpression(QStringLiteral("^COPY \\S*schemaversion \\(version, fingerprint\\) FROM stdin;$")));
    // With two rows the third line would not be "\.", and with none the closing mark comes too
    // early; both give no stamp.
    if (copy < 0 || copy + 2 >= lines.size() || lines[copy + 2] != u"\\.")
        return std::nullopt;
    const QStringList cells = lines[copy + 1].split(QLatin1Char('\t'));
    bool ok = false;
    const int version = cells.value(0).toInt(&ok);
    if (cells.size() != 2 || !ok)
        return std::nullopt;
    return Stamp{version, cells[1]};
}

Stamp pgCheck(const QString& file)
{
    QProcess probe;
    // Lists the archive's contents without a server, and fails on a file that is not a readable
    // archive.
    probe.start(QStringLiteral("pg_restore"), {QStringLiteral("-l"), file});
    if (!probe.waitForStarted(30000))
        throw DbError(QStringLiteral("pg_restore could not be started: install the PostgreSQL client tools."));
    probe.waitForFinished(-1);
    const QString toc = QString::fromUtf8(probe.readAllStandardOutput());
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" cannot be restored: it is damaged or is not a server backup.").arg(named(file)));
    // The blanks around the name keep a longer table name that merely starts the same from
    // matching.
    for (const QString& t : markerTables())
        if (!toc.contains(QStringLiteral(" TABLE DATA public %1 ").arg(t), Qt::CaseInsensitive)
            && !toc.contains(QStringLiteral(" TABLE DATA public \"%1\" ").arg(t), Qt::CaseInsensitive))
            throw notOurs(file);
    const auto stamp = pgStamp(file);
    checkStamp(stamp, file);
    return *stamp;
}

Stamp checked(Connection& business, const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" does not exist.").arg(named(file)));
    // The live database's type decides the check, so an SQLite backup is refused on a PostgreSQL
    // connection and the other way round.
    if (isSqlite(business))
        return sqliteCheck(file);
    if (isPostgres(business))
        return pgCheck(file);
    throw DbError(QStringLiteral("A database reached through ODBC is restored with its own server's tools."));
}

DbError cannotUpgrade(const QString& file, const DbError& why)
{
    return DbError(QStringLiteral("\"%1\" cannot be restored: it cannot be brought up to this version of Storvane (%2) "
                                  "The database was left as it was.")
                       .arg(named(file), why.message()),
                   why.kind());
}

// Brings a copy of a backup up to this program's schema, as the live
// database would be after the restore. Throws DbError.
void upgradeCopy(const ConnectionParams& copy, const QString& file)
{
    // A connection of its own, so the upgrade runs on the copy while the live one stays untouched.
    Connection c(QStringLiteral("sv_restorecopy_") + QUuid::createUuid().toString(QUuid::Id128));
    try {
        c.open(copy);
        DatabaseCreation::upgradeBusinessDatabase(c);
    } catch (const DbError& e) {
        throw cannotUpgrade(file, e);
    }
}

// Scales a part of the work's progress into its share of the whole.
DatabaseBackup::Progress share(const DatabaseBackup::Progress& progress, int from, int to)
{
    if (!progress)
        return {};
    // With a share of 60 to 100, a part that is half done reports 60 + 40 * 50 / 100 = 80. An
    // empty callback stays empty, so the callers' tests for one still work.
    return [=](int percent) { progress(from + (to - from) * percent / 100); };
}

// SQLite: a copy beside the live file, upgraded there, is what replaces it.
void removeSqliteFile(const QString& file)
{
    // SQLite's side files go too: a journal left from an earlier file could be applied to a new
    // one of the same name.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

QString sqliteUpgradedCopy(Connection& business, const QString& file, const DatabaseBackup::Progress& progress)
{
    const QString copy = business.params().database + QStringLiteral(".restoring");
    // A copy left by a restore that was cut short is cleared first.
    removeSqliteFile(copy);
    const QString name = QStringLiteral("sv_restoresource_") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" cannot be read.").arg(named(file)));
            SqliteCopy::copyOut(db, copy, [&](int done, int total) {
                if (progress)
                    progress(percent(done, total));
            });
            db.close();
        }
        // Removed before the upgrade, so the source file is no longer held open while its copy is
        // worked on.
        QSqlDatabase::removeDatabase(name);
        upgradeCopy(ConnectionParams::sqlite(copy), file);
    } catch (...) {
        // If the upgrade failed, the name was already removed above; removing it again does
        // nothing.
        QSqlDatabase::removeDatabase(name);
        removeSqliteFile(copy);
        throw;
    }
    return copy;
}

void pgRestoreInto(const ConnectionParams& db, const QString& file, bool clean, const DatabaseBackup::Progress& progress)
{
    const int tables = qMax(1, int(Schema::business().tables().size()));
    int done = 0;
    PgTool restore(db, QStringLiteral("pg_restore"));
    // One transaction: a failure, or the tool stopped part-way, rolls the
    // whole restore back on the server.
    QStringList args;
    // The live database has tables to drop first, while a newly created one has none.
    // "--if-exists" keeps a missing object from being an error, which would end the restore here.
    if (clean)
        args << QStringLiteral("--clean") << QStringLiteral("--if-exists");
    // Without owners and privileges, the roles named in the backup need not exist on this server.
    args << QStringLiteral("--single-transaction") << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
         << QStringLiteral("--exit-on-error") << QStringLiteral("--verbose") << QStringLiteral("-d") << db.database << file;
    const bool ok = restore.run(args, QStringLiteral("processing data for table"), [&] {
        if (progress)
            progress(qMin(99, percent(++done, tables)));
    });
    if (!ok)
        throw DbError(QStringLiteral("The backup could not be restored; the database was left as it was. The file may be damaged."));
}

// PostgreSQL: the backup restored into a database of its own and upgraded
// there; its dump (in `folder`) is what replaces the live database.
QString pgUpgradedDump(Connection& business, const QString& file, const QString& folder, const DatabaseBackup::Progress& progress)
{
    ConnectionParams copy = business.params();
    // At most 40 + 11 + 8 = 59 characters, which for plain letters fits PostgreSQL's limit of 63
    // bytes. The random end keeps two restores apart: "shop" becomes something like
    // "shop_restoring_1a2b3c4d".
    copy.database = (business.params().database.left(40) + QStringLiteral("_restoring_")
                     + QUuid::createUuid().toString(QUuid::Id128).left(8))
                        .toLower();
    ServerAdmin::run(copy, QStringLiteral("CREATE DATABASE %1").arg(ServerAdmin::quoted(copy.database)));
    // Set up after the database exists, and run on success and failure alike. FORCE ends sessions
    // still connected to it, which would otherwise block the drop.
    const auto drop = qScopeGuard([&] {
        try {
            ServerAdmin::run(copy, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ServerAdmin::quoted(copy.database)));
        } catch (const DbError&) {
            // Left behind: it holds nothing the shop uses.
        }
    });
    // Restoring takes the first 60 percent and dumping the rest; the upgrade between them reports
    // nothing.
    pgRestoreInto(copy, file, false, share(progress, 0, 60));
    upgradeCopy(copy, file);
    // The folder belongs to the caller, so the dump outlives this function and is still there for
    // the restore.
    const QString dump = QDir(folder).filePath(QStringLiteral("upgraded.backup"));
    if (!PrivateFile::create(dump))
        throw DbError(QStringLiteral("The backup cannot be prepared: the temporary folder cannot be written."), DbFailure::ReadOnly);
    pgBackup(copy, dump, share(progress, 60, 100));
    return dump;
}

void reopen(Connection& c)
{
    // The parameters are copied before closing, since they are needed to open again.
    const ConnectionParams params = c.params();
    c.close();
    c.open(params);
}

} // namespace

namespace DatabaseBackup {

void backupTo(Connection& business, const QString& file, const Progress& progress)
{
    if (!isSqlite(business) && !isPostgres(business))
        throw DbError(QStringLiteral("A database reached through ODBC is backed up with its own server's tools."));
    // Written beside the target, so an earlier backup of the same name stays whole until the new
    // one is complete, and the rename stays within one folder.
    const QString temp = file + QStringLiteral(".tmp");
    QFile::remove(temp);
    try {
        if (isSqlite(business)) {
            SqliteCopy::copyOut(business.database(), temp, [&](int done, int total) {
                if (progress)
                    progress(qMin(99, percent(done, total)));
            });
        } else {
            // Creating the file first lets an unwritable folder be reported as such, before
            // pg_dump is started.
            if (!PrivateFile::create(temp))
                throw DbError(QStringLiteral("The file cannot be written here: check the folder and its rights."), DbFailure::ReadOnly);
            pgBackup(business.params(), temp, progress);
        }
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (!renameOver(temp, file)) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("The file cannot be written here: check the folder and its rights."), DbFailure::ReadOnly);
    }
    if (progress)
        progress(100);
}

void checkBackup(Connection& business, const QString& file)
{
    // The stamp is not needed here; a file that cannot be restored shows itself by the exception.
    checked(business, file);
}

void restoreFrom(Connection& business, const QString& file, const Progress& progress)
{
    const Stamp stamp = checked(business, file);
    // An older backup is upgraded first on a copy of its own: whatever the
    // upgrade finds wrong stops the restore before the live database is
    // touched, and what replaces it needs no upgrade afterwards.
    const bool current = isCurrent(stamp);
    // A current backup uses 0 to 99 for replacing. An older one uses 0 to 50 for its copy and 50
    // to 99 for replacing, so halfway through that is 50 + 49 * 50 / 100 = 74.
    const Progress rest = share(progress, current ? 0 : 50, 99);
    // Holds the upgraded dump for PostgreSQL and is deleted with its contents when this function
    // ends.
    QTemporaryDir folder;
    QString source = file;
    if (!current) {
        source = isSqlite(business) ? sqliteUpgradedCopy(business, file, share(progress, 0, 50))
                                    : pgUpgradedDump(business, file, folder.path(), share(progress, 0, 50));
    }
    const auto removeCopy = qScopeGuard([&] {
        // For a current backup `source` is the user's own file, which must not be deleted. A
        // PostgreSQL dump goes with the temporary folder.
        if (!current && isSqlite(business))
            removeSqliteFile(source);
    });
    // A fresh connection holds no statement or transaction the copy would
    // wait for; it is opened again afterwards, whatever happened.
    reopen(business);
    try {
        if (isSqlite(business)) {
            SqliteCopy::copyIn(source, business.database(), [&](int done, int total) {
                if (rest)
                    rest(percent(done, total));
            });
        } else {
            // pg_restore drops and recreates the tables from its own session, so the program's
            // connection must hold nothing on them.
            business.close();
            pgRestoreInto(business.params(), source, true, rest);
        }
    } catch (...) {
        reopen(business);
        throw;
    }
    reopen(business);
    DatabaseCreation::upgradeBusinessDatabase(business);
    if (progress)
        progress(100);
}

void removeAllData(Connection& business)
{
    // Deleting the rows and putting the starting ones back belong to one transaction, committed at
    // the end, so the database is not left empty in between.
    Transaction tx = business.transaction();
    for (const TableDef* t : business.catalog().tables()) {
        // A view has no rows of its own, and a DELETE on a table this database lacks would stop
        // the whole removal.
        if (t->isView || !business.tableExists(t->name))
            continue;
        business.execWrite(QStringLiteral("DELETE FROM %1").arg(business.quote(t->name))).finish();
    }
    // The rows a database needs to open: what a new database starts with.
    DatabaseCreation::createBusinessDatabase(business);
    tx.commit();
}

QString backupFileName(const Connection& business, const QString& folder, const QDate& day)
{
    // 5 March gives "Backup-5-3.db" for SQLite. Without the year, the next year's backup of that
    // day replaces it; the server name carries the year. A second backup on one day replaces the
    // first in both cases.
    if (isSqlite(business))
        return QDir(folder).filePath(QStringLiteral("Backup-%1-%2.db").arg(day.day()).arg(day.month()));
    return QDir(folder).filePath(QStringLiteral("%1-%2-%3.bak").arg(day.day()).arg(day.month()).arg(day.year()));
}

QStringList destinations(Connection& business)
{
    // Three entries even when the table has no row, so callers can rely on the positions: local
    // drive, flash disk, Google Drive.
    QStringList out{QString(), QString(), QString()};
    business.readRows(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %5")
                          .arg(business.quote(QStringLiteral("localdrive")), business.quote(QStringLiteral("flashdirve")),
                               business.quote(QStringLiteral("googledrive")), business.quote(QStringLiteral("BackupSetup")),
                               business.quote(QStringLiteral("id"))),
                      {}, 3,
                      [&out](std::vector<QVariant>& row) {
                          for (int i = 0; i < 3; ++i)
                              out[i] = row[i].toString().trimmed();
                      },
                      1);
    return out;
}

// Also returns true when no folder is set or the database is reached through ODBC, although
// nothing was written; callers that need a real backup must check that themselves.
bool backupToDestinations(Connection& business, Prompter& prompter, const QDate& day, const Progress& progress)
{
    if (!isSqlite(business) && !isPostgres(business))
        return true;
    const QStringList folders = destinations(business);
    QStringList failed;
    QString reason;
    // A folder that fails is noted and the loop goes on, so the others still get their backup.
    for (int i = 0; i < folders.size(); ++i) {
        const QString& folder = folders[i];
        if (folder.isEmpty())
            continue;
        if (!QFileInfo(folder).isDir()) {
            // The sync client's folder is the one that goes missing with the
            // client; it keeps its own words.
            if (i == 2)
                prompter.error(QStringLiteral("Google Drive Paht not found"));
            else
                failed << QDir::toNativeSeparators(folder);
            continue;
        }
        try {
            backupTo(business, backupFileName(business, folder, day), progress);
        } catch (const DbError& e) {
            failed << QDir::toNativeSeparators(folder);
            // Keeps the last error's text only. A missing folder leaves none, and trimmed() then
            // takes off the empty last line of the message.
            reason = e.message();
        }
    }
    if (!failed.isEmpty())
        prompter.error(QStringLiteral("The backup could not be written to:\n%1\n%2").arg(failed.join(QLatin1Char('\n')), reason).trimmed());
    // A missing Google Drive folder was shown above but not put in `failed`, so it is tested here
    // again to count as a failure.
    return failed.isEmpty() && (folders[2].isEmpty() || QFileInfo(folders[2]).isDir());
}

bool restoreAsked(Connection& business, Prompter& prompter, const QString& file, const Progress& progress,
                  const std::function<void()>& beforeReplace)
{
    if (!isSqlite(business) && !isPostgres(business))
        return false;
    // Checked before the question, so the user is not asked about a file that cannot be restored.
    try {
        checkBackup(business, file);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    if (!prompter.confirm(QStringLiteral("The whole database will be replaced by the backup \"%1\". Everything entered since that backup is lost. Restore it?")
                              .arg(QDir::toNativeSeparators(file))))
        return false;
    try {
        // Runs once the user has agreed, and inside the try, so a database error while the caller
        // closes its datasets is shown like the others.
        if (beforeReplace)
            beforeReplace();
        restoreFrom(business, file, progress);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    return true;
}

bool removeAllDataAsked(Connection& business, Prompter& prompter, const QDate& day)
{
    if (!prompter.confirm(QStringLiteral("Are you sure to delete all data")))
        return false;
    if (!isSqlite(business) && !isPostgres(business))
        return false;
    if (!prompter.confirm(QStringLiteral("We are asking you again Are you sure to delete all data? ")))
        return false;
    const QStringList folders = destinations(business);
    // Needed before the backup below, which would report success with no folder set and let the
    // data be deleted without a copy.
    if (std::all_of(folders.begin(), folders.end(), [](const QString& f) { return f.isEmpty(); })) {
        prompter.error(QStringLiteral("No backup folder is set, so no backup can be taken first: nothing was deleted."));
        return false;
    }
    // One failed folder is enough to stop the removal, even when another folder received its
    // backup.
    if (!backupToDestinations(business, prompter, day)) {
        prompter.error(QStringLiteral("The backup failed, so nothing was deleted."));
        return false;
    }
    try {
        removeAllData(business);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    return true;
}

} // namespace DatabaseBackup
