/*
 * Does four jobs on business databases: setting the next document numbers, reading the highest
 * ones and continuing after them, checking and rebuilding a SQLite file, and making a new
 * PostgreSQL database. The two numbering jobs walk the same counter list and share the helpers
 * that read a table's highest key and move its counter, each inside one transaction. A DbError
 * caught here is shown through the Prompter and the job returns false; continueAfterHighest has no
 * Prompter and lets the error pass to its caller.
 */
#include "databasetools.h"

#include "databasecreation.h"
#include "dbfailure.h"
#include "prompter.h"
#include "serveradmin.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

namespace {

bool isSqlite(const Connection& c) { return c.params().type == ConnectionParams::Type::Sqlite; }
bool isPostgres(const Connection& c) { return c.params().type == ConnectionParams::Type::Postgres; }

// An empty table gives MAX as NULL, which toLongLong turns into 0, so the first number allowed
// there is 1.
qint64 highest(Connection& c, const DatabaseTools::DocumentCounter& d)
{
    return c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c.quote(d.key), c.quote(d.table))).toLongLong();
}

// The next new row of the table takes `next`.
void setNext(Connection& c, const DatabaseTools::DocumentCounter& d, qint64 next)
{
    // The last argument, false, marks the value as not yet handed out, so the next insert takes
    // `next` itself and not next + 1. The names travel as text values, not as identifiers in the
    // statement, so they are folded here to the case the server stores.
    if (isPostgres(c)) {
        c.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, false)"),
               {c.dialect().foldIdentifier(d.table), c.dialect().foldIdentifier(d.key), next})
            .finish();
        return;
    }
    // SQLite's AUTOINCREMENT hands out one above the table's sqlite_sequence row.
    const QString table = c.table(d.table).name;
    // To hand out 500 next, the row must hold 499. SQLite adds a table's row at its first insert,
    // so for a table that never had one the UPDATE touches nothing and the INSERT below makes the
    // row.
    if (c.execWrite(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {next - 1, table}).numRowsAffected() == 0)
        c.execWrite(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, next - 1}).finish();
}

QStringList integrityProblems(Connection& c)
{
    QStringList problems;
    try {
        c.readRows(QStringLiteral("PRAGMA integrity_check"), {}, 1,
                   [&problems](std::vector<QVariant>& row) { problems << row[0].toString(); });
    } catch (const DbError& e) {
        // The check itself could not read past a damaged page: said first,
        // before what it listed until it stopped.
        if (e.kind() != DbFailure::Damaged)
            throw;
        problems.removeAll(QStringLiteral("ok"));
        problems.prepend(QStringLiteral("The check stopped at a page it could not read."));
    }
    return problems == QStringList{QStringLiteral("ok")} ? QStringList() : problems;
}

QString uniqueName(const char* prefix)
{
    // Id128 writes the UUID as 32 hex digits without braces or dashes, so the prefix is followed
    // by letters and digits only.
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

namespace DatabaseTools {

const QList<DocumentCounter>& documentCounters()
{
    // Built once and kept until the program ends, so setNextNumbers may hold pointers to its
    // entries.
    static const QList<DocumentCounter> all{
        {QStringLiteral("Purchase"), QStringLiteral("Edit1"), QStringLiteral("Purchase_Main"), QStringLiteral("Purchase_Main_Id")},
        {QStringLiteral("Purchase Return"), QStringLiteral("Edit2"), QStringLiteral("Purchase_Main_Return"), QStringLiteral("Purchase_Main_Return_Id")},
        {QStringLiteral("Sales"), QStringLiteral("Edit4"), QStringLiteral("Sales_Main"), QStringLiteral("Sales_Main_Id")},
        {QStringLiteral("Sales Return"), QStringLiteral("Edit6"), QStringLiteral("Sales_Main_Return"), QStringLiteral("Sales_Main_Return_ID")},
        {QStringLiteral("Payment Voucher"), QStringLiteral("PV"), QStringLiteral("CashIssuMain"), QStringLiteral("lineno")},
        {QStringLiteral("Recipt Voucher"), QStringLiteral("RV"), QStringLiteral("CashReciveMain"), QStringLiteral("lineno")},
    };
    return all;
}

bool setNextNumbers(Connection& business, Prompter& prompter, const QMap<QString, QString>& typed)
{
    if (!isSqlite(business) && !isPostgres(business))
        return false;
    if (!prompter.confirm(isSqlite(business) ? QStringLiteral("Are you Sure to re-set the Dod Ref #")
                                             : QStringLiteral("Are you Sure to re-set the Doc Ref #")))
        return false;
    // Eighteen digits at most: 999999999999999999 still fits a qint64, so toLongLong below cannot
    // overflow.
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,18}$"));
    try {
        // Reading the highest numbers and moving the counters share this transaction; leaving
        // early without commit drops it.
        Transaction tx = business.transaction();
        QList<std::pair<const DocumentCounter*, qint64>> changes;
        // Every box is checked before any counter moves: a number at or below
        // one already used would make the next document collide with it.
        for (const DocumentCounter& d : documentCounters()) {
            const QString text = typed.value(d.box).trimmed();
            if (text.isEmpty())
                continue;
            const qint64 top = highest(business, d);
            // Text that is no plain whole number, such as "12a" or "-5", becomes -1 and is refused
            // by the next test. With 120 as the highest number used, 120 is refused and 121
            // accepted.
            const qint64 next = wholeNumber.match(text).hasMatch() ? text.toLongLong() : -1;
            if (next <= top || next <= 0) {
                prompter.error(QStringLiteral("\"%1\": the next number must be a whole number above %2, the highest number used. "
                                              "Nothing was changed.")
                                   .arg(d.caption)
                                   .arg(top));
                return false;
            }
            changes.append({&d, next});
        }
        for (const auto& [d, next] : changes)
            setNext(business, *d, next);
        tx.commit();
        // With every box empty nothing was set, and false tells the caller so without an error
        // message.
        return !changes.isEmpty();
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
}

QMap<QString, qint64> continueAfterHighest(Connection& business)
{
    QMap<QString, qint64> out;
    Transaction tx = business.transaction();
    for (const DocumentCounter& d : documentCounters()) {
        const qint64 top = highest(business, d);
        out.insert(d.box, top);
        // Only PostgreSQL counters are moved: a highest number of 57 makes 58 the next, and an
        // empty table starts at 1. On other databases the numbers are just read.
        if (isPostgres(business))
            setNext(business, d, top + 1);
    }
    tx.commit();
    return out;
}

bool repair(Connection& business, Prompter& prompter)
{
    if (!isSqlite(business))
        return false;
    try {
        QStringList problems = integrityProblems(business);
        if (!problems.isEmpty()) {
            // An index is only a copy of its table's rows in another order:
            // SQLite can build it again. A damaged table it cannot.
            {
                // The rebuild is kept only if a second check finds nothing. When REINDEX or that
                // check throws, `problems` still holds the first findings, so the commit is
                // skipped.
                Transaction tx = business.transaction();
                try {
                    business.execWrite(QStringLiteral("REINDEX")).finish();
                    problems = integrityProblems(business);
                } catch (const DbError&) {
                    // The tables could not even be read to rebuild their indexes.
                }
                // Otherwise rolled back: the file stays as it was found.
                if (problems.isEmpty())
                    tx.commit();
            }
            if (!problems.isEmpty()) {
                // Only the first three findings are shown, since a damaged file can list many.
                prompter.error(QStringLiteral("The database file is damaged and cannot be repaired here: %1\n"
                                              "Restore it from a backup.")
                                   .arg(problems.mid(0, 3).join(QLatin1Char('\n'))));
                return false;
            }
            // SQLite refuses VACUUM inside a transaction, which is why the block above ends `tx`
            // before this point.
            business.execWrite(QStringLiteral("VACUUM")).finish();
            prompter.info(QStringLiteral("The database's damaged indexes were rebuilt from its tables; no data was lost."));
            return true;
        }
        business.execWrite(QStringLiteral("VACUUM")).finish();
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    prompter.info(QStringLiteral("The database was checked and rebuilt; no fault was found."));
    return true;
}

bool createServerDatabase(const ConnectionParams& server, Prompter& prompter)
{
    if (server.type != ConnectionParams::Type::Postgres)
        return false;
    if (!prompter.confirm(QStringLiteral("Are you Sure to Create a new Database on SQL Server")))
        return false;
    const QString name = server.database.trimmed();
    if (name.isEmpty()) {
        prompter.error(QStringLiteral("No database name is set for this workstation."));
        return false;
    }
    try {
        // In its own letter case, as the workstation will connect to it.
        ServerAdmin::run(server, QStringLiteral("CREATE DATABASE %1").arg(ServerAdmin::quoted(name)));
        Connection c(uniqueName("sv_create_"));
        c.open(server);
        // Called with its default choice, so the new database also gets the starter content.
        DatabaseCreation::createBusinessDatabase(c);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    prompter.info(QStringLiteral("Database Created restart your Applicaton"));
    return true;
}

} // namespace DatabaseTools
