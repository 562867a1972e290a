/*
 * Copies whole SQLite databases page by page with the engine's backup calls and checks a file for
 * damage. Both copy directions borrow the handle of the open Qt connection, open the file on the
 * other side with a handle of their own, and meet in one loop that steps, waits and reports
 * progress. SQLite's result codes become DbError there, while the integrity check opens its file
 * separately and answers with a text instead of throwing.
 */
#include "sqlitecopy.h"

#include "dberror.h"
#include "dbfailure.h"
#include "privatefile.h"

#include <QFile>
#include <QSqlDriver>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <sqlite3.h>

namespace {

// The handle stays the Qt driver's: callers use it but must not close it. The type name is
// compared before the cast, because the variant holds whatever pointer type the driver in use has.
sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("This database is not an SQLite file."));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        throw DbError(QStringLiteral("The database is not open."));
    return h;
}

// Declared before the open call, so that the handle is closed on every way out. SQLite usually
// gives a handle even when opening fails, and closing a null one does nothing.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

// In the words every other database failure is shown in.
DbError failure(int rc)
{
    const DbFailure kind = DbFailures::classify(QString::number(rc), QString::fromUtf8(sqlite3_errstr(rc)));
    return DbError(DbFailures::message(kind), kind);
}

// Steps through the copy a slice of pages at a time, so progress shows and a
// stop can come between slices. A busy database is waited for a while.
void run(sqlite3* dest, sqlite3* source, const SqliteCopy::Progress& progress)
{
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b)
        throw failure(sqlite3_errcode(dest));
    int rc = SQLITE_OK;
    // Counts the waits of the whole copy, not of one slice: 100 waits of 50 ms make about five
    // seconds in all, and the next busy answer ends the copy with that code.
    int busyTries = 0;
    try {
        for (;;) {
            rc = sqlite3_backup_step(b, 64);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++busyTries > 100)
                    break;
                QThread::msleep(50);
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            const int total = sqlite3_backup_pagecount(b);
            if (progress)
                progress(total - sqlite3_backup_remaining(b), total);
        }
    } catch (...) {
        // Progress may throw to stop the copy; finishing here rolls back what was written to the
        // destination and frees the backup object.
        sqlite3_backup_finish(b);
        throw;
    }
    // Needed after a failed step too, since it releases the backup. The step's own code is
    // reported first, being the cause.
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw failure(rc);
    if (finish != SQLITE_OK)
        throw failure(finish);
}

} // namespace

namespace SqliteCopy {

void copyOut(const QSqlDatabase& from, const QString& target, const Progress& progress)
{
    sqlite3* source = handleOf(from);
    QFile::remove(target);
    // Made empty and private first: SQLite fills an empty file as it is.
    if (!PrivateFile::create(target))
        throw DbError(QStringLiteral("The file cannot be written here: check the folder and its rights."), DbFailure::ReadOnly);
    Handle dest;
    const QByteArray path = QFile::encodeName(target);
    // Without the create flag SQLite opens only the private file made above and never makes one
    // with default rights.
    const int rc = sqlite3_open_v2(path.constData(), &dest.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw failure(rc);
    run(dest.db, source, progress);
}

void copyIn(const QString& source, const QSqlDatabase& into, const Progress& progress)
{
    sqlite3* dest = handleOf(into);
    Handle src;
    const QByteArray path = QFile::encodeName(source);
    const int rc = sqlite3_open_v2(path.constData(), &src.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        throw failure(rc);
    run(dest, src.db, progress);
}

QString integrityProblem(const QString& file, QStringList* tables)
{
    if (!QFile::exists(file))
        return QStringLiteral("The file does not exist.");
    Handle h;
    const QByteArray path = QFile::encodeName(file);
    // Opening does not yet read the content, so a file that is no database usually passes here and
    // fails in the first query.
    if (sqlite3_open_v2(path.constData(), &h.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return QStringLiteral("The file cannot be opened.");
    auto rows = [&](const char* sql, QStringList& out) -> bool {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h.db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        // Rows read before a failure stay in the list, so callers must look at the result first.
        return rc == SQLITE_DONE;
    };
    QStringList result;
    if (!rows("PRAGMA integrity_check", result) || result.isEmpty())
        return QStringLiteral("The file is damaged or is not a database.");
    // A whole database gives the single row "ok"; otherwise each row names a problem, and the
    // first, cut to 200 characters, is shown.
    if (result.first() != QLatin1String("ok"))
        return QStringLiteral("The file is damaged: ") + result.first().left(200);
    QStringList names;
    if (!rows("SELECT name FROM sqlite_master WHERE type = 'table'", names))
        return QStringLiteral("The file is damaged or is not a database.");
    // Filled only when the check has passed; on any earlier return the caller's list is untouched.
    if (tables)
        *tables = names;
    return {};
}

} // namespace SqliteCopy
