#include "databasebackup.h"

#include "connection.h"
#include "databasecreation.h"
#include "privatefile.h"
#include "prompter.h"
#include "schema.h"
#include "sqlitecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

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

bool renameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

int percent(int done, int total) { return total <= 0 ? 0 : qBound(0, done * 100 / total, 100); }

// pg_dump and pg_restore run as their own processes against the connection's
// server, with its password in their environment rather than their command line.
class PgTool {
public:
    PgTool(const Connection& c, const QString& program) : program_(program), params_(c.params())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        args << QStringLiteral("--no-password");
        process_.start(program_, args);
        if (!process_.waitForStarted(30000))
            throw DbError(QStringLiteral("%1 could not be started: install the PostgreSQL client tools.").arg(program_));
        try {
            QByteArray pending;
            while (process_.state() != QProcess::NotRunning) {
                process_.waitForReadyRead(200);
                pending += process_.readAllStandardError();
                int nl;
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
            process_.kill();
            process_.waitForFinished(30000);
            throw;
        }
        process_.waitForFinished(-1);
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

void pgBackup(Connection& c, const QString& temp, const DatabaseBackup::Progress& progress)
{
    const int tables = qMax(1, int(c.catalog().tables().size()));
    int done = 0;
    PgTool dump(c, QStringLiteral("pg_dump"));
    const bool ok = dump.run({QStringLiteral("-Fc"), QStringLiteral("--verbose"), QStringLiteral("-f"), temp,
                              QStringLiteral("-d"), c.params().database},
                             QStringLiteral("dumping contents of table"), [&] {
                                 if (progress)
                                     progress(qMin(99, percent(++done, tables)));
                             });
    if (!ok)
        throw DbError(QStringLiteral("The server database could not be backed up. Check the connection to the server and try again."));
}

void sqliteCheck(Connection& c, const QString& file)
{
    QStringList tables;
    const QString problem = SqliteCopy::integrityProblem(file, &tables);
    if (!problem.isEmpty())
        throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" cannot be restored: %2").arg(QDir::toNativeSeparators(file), problem));
    for (const QString& t : markerTables())
        if (!tables.contains(t, Qt::CaseInsensitive))
            throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" is not a backup of this program's database.").arg(QDir::toNativeSeparators(file)));
    if (!tables.contains(QStringLiteral("SchemaVersion"), Qt::CaseInsensitive))
        return;
    const QString name = QStringLiteral("sv_backupcheck_") + QUuid::createUuid().toString(QUuid::Id128);
    int version = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Version FROM SchemaVersion")) && q.next())
                version = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (version > Schema::business().version)
        throw DatabaseBackup::NotABackup(
            QStringLiteral("\"%1\" was made by a newer version of Storvane; install that version to restore it.").arg(QDir::toNativeSeparators(file)));
}

void pgCheck(Connection& c, const QString& file)
{
    QProcess probe;
    probe.start(QStringLiteral("pg_restore"), {QStringLiteral("-l"), file});
    if (!probe.waitForStarted(30000))
        throw DbError(QStringLiteral("pg_restore could not be started: install the PostgreSQL client tools."));
    probe.waitForFinished(-1);
    const QString toc = QString::fromUtf8(probe.readAllStandardOutput());
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" cannot be restored: it is damaged or is not a server backup.").arg(QDir::toNativeSeparators(file)));
    for (const QString& t : markerTables())
        if (!toc.contains(QStringLiteral(" TABLE DATA public %1 ").arg(t), Qt::CaseInsensitive)
            && !toc.contains(QStringLiteral(" TABLE DATA public \"%1\" ").arg(t), Qt::CaseInsensitive))
            throw DatabaseBackup::NotABackup(QStringLiteral("\"%1\" is not a backup of this program's database.").arg(QDir::toNativeSeparators(file)));
}

void pgRestore(Connection& c, const QString& file, const DatabaseBackup::Progress& progress)
{
    const int tables = qMax(1, int(c.catalog().tables().size()));
    int done = 0;
    PgTool restore(c, QStringLiteral("pg_restore"));
    // One transaction: a failure, or the tool stopped part-way, rolls the
    // whole restore back on the server.
    const bool ok = restore.run({QStringLiteral("--single-transaction"), QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                                 QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                                 QStringLiteral("--verbose"), QStringLiteral("-d"), c.params().database, file},
                                QStringLiteral("processing data for table"), [&] {
                                    if (progress)
                                        progress(qMin(99, percent(++done, tables)));
                                });
    if (!ok)
        throw DbError(QStringLiteral("The backup could not be restored; the database was left as it was. The file may be damaged."));
}

void reopen(Connection& c)
{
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
    const QString temp = file + QStringLiteral(".tmp");
    QFile::remove(temp);
    try {
        if (isSqlite(business)) {
            SqliteCopy::copyOut(business.database(), temp, [&](int done, int total) {
                if (progress)
                    progress(qMin(99, percent(done, total)));
            });
        } else {
            if (!PrivateFile::create(temp))
                throw DbError(QStringLiteral("The file cannot be written here: check the folder and its rights."), DbFailure::ReadOnly);
            pgBackup(business, temp, progress);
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
    if (!QFileInfo(file).isFile())
        throw NotABackup(QStringLiteral("\"%1\" does not exist.").arg(QDir::toNativeSeparators(file)));
    if (isSqlite(business))
        sqliteCheck(business, file);
    else if (isPostgres(business))
        pgCheck(business, file);
    else
        throw DbError(QStringLiteral("A database reached through ODBC is restored with its own server's tools."));
}

void restoreFrom(Connection& business, const QString& file, const Progress& progress)
{
    checkBackup(business, file);
    // A fresh connection holds no statement or transaction the copy would
    // wait for; it is opened again afterwards, whatever happened.
    reopen(business);
    try {
        if (isSqlite(business)) {
            SqliteCopy::copyIn(file, business.database(), [&](int done, int total) {
                if (progress)
                    progress(qMin(99, percent(done, total)));
            });
        } else {
            business.close();
            pgRestore(business, file, progress);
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
    Transaction tx = business.transaction();
    for (const TableDef* t : business.catalog().tables()) {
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
    if (isSqlite(business))
        return QDir(folder).filePath(QStringLiteral("Backup-%1-%2.db").arg(day.day()).arg(day.month()));
    return QDir(folder).filePath(QStringLiteral("%1-%2-%3.bak").arg(day.day()).arg(day.month()).arg(day.year()));
}

QStringList destinations(Connection& business)
{
    QSqlQuery& q = business.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %5")
                                     .arg(business.quote(QStringLiteral("localdrive")), business.quote(QStringLiteral("flashdirve")),
                                          business.quote(QStringLiteral("googledrive")), business.quote(QStringLiteral("BackupSetup")),
                                          business.quote(QStringLiteral("id"))));
    QStringList out{QString(), QString(), QString()};
    if (q.next())
        for (int i = 0; i < 3; ++i)
            out[i] = q.value(i).toString().trimmed();
    q.finish();
    return out;
}

bool backupToDestinations(Connection& business, Prompter& prompter, const QDate& day, const Progress& progress)
{
    if (!isSqlite(business) && !isPostgres(business))
        return true;
    const QStringList folders = destinations(business);
    QStringList failed;
    QString reason;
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
            reason = e.message();
        }
    }
    if (!failed.isEmpty())
        prompter.error(QStringLiteral("The backup could not be written to:\n%1\n%2").arg(failed.join(QLatin1Char('\n')), reason).trimmed());
    return failed.isEmpty() && (folders[2].isEmpty() || QFileInfo(folders[2]).isDir());
}

bool restoreAsked(Connection& business, Prompter& prompter, const QString& file, const Progress& progress,
                  const std::function<void()>& beforeReplace)
{
    if (!isSqlite(business) && !isPostgres(business))
        return false;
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
    if (std::all_of(folders.begin(), folders.end(), [](const QString& f) { return f.isEmpty(); })) {
        prompter.error(QStringLiteral("No backup folder is set, so no backup can be taken first: nothing was deleted."));
        return false;
    }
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
