/*
 * Looks at a database file before the program connects to it and decides whether it may go on. The
 * file system is asked first, and only a non-empty, accessible file is opened with SQLite,
 * read-only. The outcome is one FileState, which the two check functions turn into a yes, a
 * question or a refusal message. They differ on a missing file: the workstation file needs the
 * user's consent, while the local business file is accepted without asking.
 */
#include "startfiles.h"

#include "dbfailure.h"

#include "connections.h"
#include "prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace StartFiles {

namespace {

// The file opened read-only on a private connection: the driver then never
// creates a file or writes a journal beside it.
FileState readSqlite(const QString& path, const QString& requiredTable)
{
    // A unique name, because addDatabase replaces a connection already registered under the same
    // one.
    const QString name = QStringLiteral("inspect-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    FileState state = FileState::Usable;
    {
        // The connection and its query live in this inner block because removeDatabase must run
        // after both objects are destroyed; otherwise Qt warns that the connection is still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            state = FileState::Unreadable;
        } else {
            QSqlQuery q(db);
            // The first page is read only by a statement; a foreign file fails here.
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next()) {
                state = FileState::Damaged;
            } else if (!requiredTable.isEmpty()) {
                q.finish();
                // Both sides are lowered so that the table is found whatever its case, as SQLite
                // itself ignores case in table names. Only real tables count, not views or
                // indexes.
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
                q.addBindValue(requiredTable);
                if (!q.exec() || !q.next()) {
                    state = FileState::Damaged;
                } else if (q.value(0).toInt() == 0) {
                    state = FileState::NoSettings;
                } else {
                    q.finish();
                    // A table name cannot be bound as a parameter, so it is placed in the
                    // statement as a quoted identifier. A failure here means the table is listed
                    // but its pages cannot be read.
                    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(requiredTable)) || !q.next())
                        state = FileState::Damaged;
                    else if (q.value(0).toLongLong() == 0)
                        state = FileState::NoSettings;
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

using DbFailures::where;

} // namespace

FileState inspect(const QString& path, const QString& requiredTable)
{
    const QFileInfo info(path);
    // The order matters: a missing file would also fail the readable test and be reported as
    // Unreadable.
    if (!info.exists())
        return FileState::Missing;
    if (!info.isFile() || !info.isReadable() || !info.isWritable())
        return FileState::Unreadable;
    // SQLite accepts a file of 0 bytes as a new database, so without this test it would pass as
    // Usable when no table is required.
    if (info.size() == 0)
        return FileState::Empty;
    return readSqlite(path, requiredTable);
}

// Gives a null string for Usable, so callers ask for the text only after ruling that state out.
QString refusal(FileState state, const QString& path)
{
    const QString file = where(path);
    const QString advice = QStringLiteral(" Nothing was changed. Restore the file from a backup or ask your administrator.");
    switch (state) {
    case FileState::Missing:
        return QStringLiteral("The database file %1 is missing.").arg(file) + advice;
    case FileState::Empty:
        return QStringLiteral("The database file %1 is empty.").arg(file) + advice;
    case FileState::Unreadable:
        return QStringLiteral("The database file %1 cannot be read or written: check its permissions.").arg(file)
               + advice;
    case FileState::Damaged:
        return QStringLiteral("The database file %1 is damaged: it cannot be read as a database.").arg(file) + advice;
    case FileState::NoSettings:
        return QStringLiteral("The database file %1 holds no workstation settings.").arg(file) + advice;
    case FileState::Usable:
        break;
    }
    return {};
}

QString newWorkstationQuestion(const QString& folder)
{
    // The folder is made absolute, so a relative one such as "." is shown to the user as its full
    // path.
    return QStringLiteral("No workstation settings in %1. Create a new workstation with its own local database here?\n\n"
                          "A new database starts with a chart of accounts, one store and the user Admin with an "
                          "empty password. Log in as Admin, then set a password under File \u203A Password.")
        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()));
}

bool checkWorkstation(const QString& folder, Prompter& prompter)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(Connections::WorkstationFile));
    const FileState state = inspect(path, QStringLiteral("Company"));
    if (state == FileState::Usable)
        return true;
    // Answering no returns false without an error message, since the user has made the choice.
    if (state == FileState::Missing)
        return prompter.confirm(newWorkstationQuestion(folder));
    prompter.error(refusal(state, path));
    return false;
}

bool checkLocalBusiness(const QString& path, Prompter& prompter)
{
    // No table is required here, so a readable database without any tables also passes.
    const FileState state = inspect(path);
    if (state == FileState::Usable || state == FileState::Missing)
        return true;
    prompter.error(refusal(state, path));
    return false;
}

} // namespace StartFiles
