/*
 * Brings a database to the shape of a catalog and gives it its first rows, for both the business
 * and the workstation database. Each entry point sets the catalog on the connection first, since
 * the later checks and changes read it from there, and returns early when the recorded version and
 * fingerprint already match. Otherwise it opens a transaction, runs the shared upgrade, adds its
 * start rows where it has them, and commits last, so an exception leaves before the commit. The
 * upgrade locks, compares versions, adds what is missing, runs the numbered steps, adds the unique
 * indexes and then records the new version.
 */
#include "databasecreation.h"

#include "connection.h"
#include "schema.h"
#include "startercontent.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

using DatabaseCreation::insertRow;

bool isEmptyTable(Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.quote(table))).toLongLong() == 0;
}

// Tables keep their own numbering; after rows with fixed keys the next
// automatic key must come after them.
void moveSequencePast(Connection& c, const QString& table, const QString& key)
{
    // Only PostgreSQL needs this: a key given explicitly does not advance its sequence, so the
    // next automatic key could collide with a row already there.
    if (c.dialect().kind() != Dialect::Kind::Postgres)
        return;
    // After keys 1 to 5, setval stores 5 and the next automatic key is 6. The function takes the
    // table and column as text values, hence the folded names as parameters, while the MAX query
    // needs them as quoted identifiers.
    c.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT MAX(%1) FROM %2))")
               .arg(c.quote(key), c.quote(table)),
           {c.dialect().foldIdentifier(table), c.dialect().foldIdentifier(key)})
        .finish();
}

// The one-row table that records which schema a database was made by. It is
// kept apart from the catalog: it belongs to the upgrade, not to the program.
TableDef versionTable()
{
    TableDef t;
    t.name = QStringLiteral("SchemaVersion");
    ColumnDef version;
    version.name = QStringLiteral("Version");
    version.type = FieldType::Integer;
    ColumnDef fingerprint;
    fingerprint.name = QStringLiteral("Fingerprint");
    fingerprint.type = FieldType::Text;
    // A SHA-256 digest is 32 bytes, which makes 64 hexadecimal characters.
    fingerprint.size = 64;
    t.columns << version << fingerprint;
    return t;
}

// Takes the database's write lock before the version is read, so that two
// workstations starting at once upgrade one after the other.
void lockForUpgrade(Connection& c)
{
    // The advisory lock lasts until the transaction ends, so the caller must have one open. Every
    // workstation must use the same number, or they no longer wait for each other. It also works
    // while the version table has no row that could be locked.
    if (c.dialect().kind() == Dialect::Kind::Postgres)
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7239114)")).finish();
    // Setting the column to itself changes no data, but as a write statement it makes SQLite take
    // its write lock, even when the table is empty.
    c.exec(QStringLiteral("UPDATE %1 SET %2 = %2").arg(c.quote(QStringLiteral("SchemaVersion")), c.quote(QStringLiteral("Version"))))
        .finish();
}

// The tables a new business database gets its first rows in.
const char* const startTables[] = {"Company", "AccountsMainCatagory", "AccountsSetup", "Finnecialyear"};

// The list must agree with the tables createBusinessDatabase fills. One filled there but not
// listed here would stay empty in a database that is otherwise current; one listed but never
// filled would make every start open a transaction.
bool hasEmptyStartTable(Connection& c)
{
    return std::any_of(std::begin(startTables), std::end(startTables),
                       [&c](const char* t) { return isEmptyTable(c, QString::fromLatin1(t)); });
}

// Stops at the first table found. Views do not count, and neither does the version table, which is
// not part of the catalog.
bool hasAnyCatalogTable(Connection& c)
{
    for (const TableDef* t : c.catalog().tables())
        if (!t->isView && c.tableExists(t->name))
            return true;
    return false;
}

// Whether the database is already at the catalog's version and shape, read
// without a transaction: a workstation starting up then takes no write lock
// from those at work on a shared file.
bool isCurrent(Connection& c)
{
    if (!c.tableExists(QStringLiteral("SchemaVersion")))
        return false;
    bool current = false;
    c.readRows(QStringLiteral("SELECT %1, %2 FROM %3")
                   .arg(c.quote(QStringLiteral("Version")), c.quote(QStringLiteral("Fingerprint")),
                        c.quote(QStringLiteral("SchemaVersion"))),
               {}, 2,
               [&c, &current](std::vector<QVariant>& row) {
                   // Both must match: a changed catalog with an unchanged version number still
                   // counts as out of date. With no row, or a null version, the result stays
                   // false.
                   current = !row[0].isNull() && row[0].toInt() == c.catalog().version
                       && row[1].toString() == DatabaseCreation::fingerprint(c.catalog());
               },
               1);
    return current;
}

// Runs one step of an upgrade under its name: reported before it starts,
// and named in the error when it fails.
class UpgradeSteps {
public:
    UpgradeSteps(int from, int to, const DatabaseCreation::UpgradeProgress& progress)
        : from_(from), to_(to), progress_(progress)
    {
    }
    // The free text is filled in last, so a percent sign in it is not taken for a placeholder.
    QString name(const QString& what) const
    {
        // A database made here from nothing is not upgraded from anything.
        if (from_ == 0)
            return QStringLiteral("Making the database (schema %1): %2").arg(to_).arg(what);
        return QStringLiteral("Upgrading the database from schema %1 to %2: %3").arg(from_).arg(to_).arg(what);
    }
    void report(const QString& step, qint64 done, qint64 total) const
    {
        if (progress_)
            progress_(step, done, total);
    }
    // The connection's progress of a change of its shape, under a step's name.
    Connection::ShapeProgress shape(const QString& step) const
    {
        // The callbacks hold a pointer to this object, so they must not be called after it is
        // gone.
        Connection::ShapeProgress out;
        out.tables = [this, step](int done, int total) { report(step, done, total); };
        out.searchIndex = [this](const QString& table, qint64 done, qint64 total) {
            report(name(QStringLiteral("filling the search index of %1").arg(table)), done, total);
        };
        return out;
    }
    // The work receives the full step name so that it can report further progress under it. Errors
    // that are not a DbError pass through unchanged, such as one the progress callback throws to
    // stop the work.
    template <typename Work>
    void run(const QString& what, Work&& work) const
    {
        const QString step = name(what);
        report(step, 0, 0);
        try {
            // UpgradeFailed is itself a DbError, so it is caught first and passed on; otherwise a
            // step that already names its failure would be wrapped a second time.
            work(step);
        } catch (const DatabaseCreation::UpgradeFailed&) {
            throw;
        } catch (const DbError& e) {
            throw DatabaseCreation::UpgradeFailed(step, e);
        }
    }

private:
    int from_;
    int to_;
    // Held by reference: the callback must outlive this object.
    const DatabaseCreation::UpgradeProgress& progress_;
};

// Brings the database up to the catalog set on the connection. Returns
// whether the database had none of its tables before (a new database).
bool upgrade(Connection& c, const DatabaseCreation::UpgradeProgress& progress = {})
{
    const Catalog& target = c.catalog();
    const QString fingerprint = DatabaseCreation::fingerprint(target);
    const bool recorded = c.tableExists(QStringLiteral("SchemaVersion"));
    // Must be settled before anything is added, because afterwards the catalog's tables exist and
    // a new database could no longer be told from an old one.
    const bool isNew = !recorded && !hasAnyCatalogTable(c);
    if (!recorded) {
        QSqlQuery ddl(c.database());
        if (!ddl.exec(c.dialect().createTableSql(versionTable())))
            throw DbError(QStringLiteral("Cannot record the schema version of the database."));
    }
    // Comes after the version table is made, since the lock updates that table, and before the
    // version is read.
    lockForUpgrade(c);
    const QVariant storedVersion = c.scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.quote(QStringLiteral("Version")), c.quote(QStringLiteral("SchemaVersion"))));
    const QString storedPrint = c.scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.quote(QStringLiteral("Fingerprint")), c.quote(QStringLiteral("SchemaVersion")))).toString();
    // A database made before versions were recorded is of the first version.
    const int stored = storedVersion.isNull() ? (isNew ? 0 : 1) : storedVersion.toInt();
    if (stored > target.version)
        throw DatabaseCreation::SchemaTooNew(stored, target.version);
    // Another workstation may have finished the upgrade while this one waited for the lock.
    // Returning false also keeps the caller from adding the starter content a second time.
    if (stored == target.version && storedPrint == fingerprint && storedVersion.isValid() && !storedVersion.isNull())
        return false;

    const UpgradeSteps steps(stored, target.version, progress);
    // Runs before the numbered steps, so they find the new tables and columns in place. It also
    // runs when only the fingerprint differs and the loop below has nothing to do.
    steps.run(QStringLiteral("adding the new tables, columns and indexes"),
              [&](const QString& step) { c.addMissingSchema(steps.shape(step)); });
    // From stored version 3 to target 5 this runs steps 4 and 5; a new database counts as 0 and
    // starts at step 1. A version with an empty step name needs no work beyond the added schema.
    for (int v = stored + 1; v <= target.version; ++v) {
        const QString what = DatabaseCreation::upgradeStepName(v);
        if (!what.isEmpty())
            steps.run(QStringLiteral("schema %1, %2").arg(v).arg(what), [&](const QString&) { DatabaseCreation::runUpgradeStep(c, v); });
    }
    // After the steps, which make stored rows fit them.
    steps.run(QStringLiteral("adding the unique indexes"), [&](const QString& step) { c.addUniqueIndexes(steps.shape(step)); });
    // Without a row an UPDATE would change nothing and the version would go unrecorded. The record
    // is written last, once every step has succeeded.
    if (storedVersion.isNull())
        c.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                        .arg(c.quote(QStringLiteral("SchemaVersion")), c.quote(QStringLiteral("Version")), c.quote(QStringLiteral("Fingerprint"))),
                    {target.version, fingerprint})
            .finish();
    else
        c.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?")
                        .arg(c.quote(QStringLiteral("SchemaVersion")), c.quote(QStringLiteral("Version")), c.quote(QStringLiteral("Fingerprint"))),
                    {target.version, fingerprint})
            .finish();
    return isNew;
}

} // namespace

namespace DatabaseCreation {

// Builds the row from the table's columns, not from the given values: names match regardless of
// case, and a name that fits no column is ignored. Returns the row's key when it is automatic or
// was given as a value, otherwise 0.
qint64 insertRow(Connection& c, const QString& tableName, const QVariantMap& values)
{
    const TableDef& t = c.table(tableName);
    QStringList cols;
    QStringList marks;
    QVariantList params;
    for (const ColumnDef& col : t.columns) {
        QVariant v;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().compare(col.name, Qt::CaseInsensitive) == 0)
                v = it.value();
        // A column not given gets 0, false or an empty text instead of null. A value that is null
        // but has a type counts as given and is kept.
        if (!v.isValid()) {
            // Left out of the statement so that the database assigns the number.
            if (col.autoIncrement)
                continue;
            switch (col.type) {
            case FieldType::Integer:
            case FieldType::Float: v = 0; break;
            case FieldType::Bool: v = false; break;
            case FieldType::Text: v = QString(); break;
            default: continue;  // dates and pictures stay empty
            }
        }
        cols << c.quote(col.name);
        marks << QStringLiteral("?");
        params << c.dialect().toDatabase(col.type, v);
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(c.quote(t.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const ColumnDef* key = t.key.isEmpty() ? nullptr : t.column(t.key);
    // The key is asked back from the database only when the database chose it.
    if (!key || !key->autoIncrement || values.contains(key->name)) {
        c.execWrite(sql, params).finish();
        return key && values.contains(key->name) ? values.value(key->name).toLongLong() : 0;
    }
    QSqlQuery& q = c.execWrite(sql + c.dialect().returningClause(t.key), params);
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
}

// Keeps the kind of the cause, so callers can still tell errors apart by it. The promise in the
// text holds because the upgrade runs inside a transaction that is not committed after a failure.
UpgradeFailed::UpgradeFailed(const QString& step, const DbError& cause)
    : DbError(QStringLiteral("%1 failed.\n%2\nNothing was changed: the database is as it was before the upgrade.")
                  .arg(step, cause.message()),
              cause.kind())
{
}

SchemaTooNew::SchemaTooNew(int stored, int known)
    : DbError(QStringLiteral("This database was made by a newer version of Storvane (schema %1; this program knows schema %2). "
                             "Install the newer version of the program on this workstation.")
                  .arg(stored)
                  .arg(known))
{
}

// Covers names, types, sizes, defaults, views and indexes in catalog order, but not the version
// number. Reordering columns, renumbering FieldType or changing the text format here alters the
// result, and every existing database then goes through the upgrade once more.
QString fingerprint(const Catalog& catalog)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const TableDef* t : catalog.tables()) {
        h.addData(QStringLiteral("%1|%2|%3|%4\n").arg(t->name, t->key, t->isView ? QStringLiteral("view") : QString(), t->viewSql).toUtf8());
        for (const ColumnDef& col : t->columns)
            h.addData(QStringLiteral("%1 %2 %3 %4 %5\n")
                          .arg(col.name)
                          .arg(static_cast<int>(col.type))
                          .arg(col.size)
                          .arg(col.autoIncrement)
                          .arg(col.defaultValue.toString())
                          .toUtf8());
        // The leading word keeps a plain index and a unique index on the same columns from giving
        // the same digest.
        for (const QStringList& ix : t->indexes)
            h.addData((QStringLiteral("index ") + ix.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
        for (const QStringList& ix : t->uniqueIndexes)
            h.addData((QStringLiteral("unique ") + ix.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
        for (const QString& col : t->containsColumns)
            h.addData((QStringLiteral("contains ") + col + QLatin1Char('\n')).toUtf8());
    }
    return QString::fromLatin1(h.result().toHex());
}

void upgradeDatabase(Connection& c, const Catalog& target)
{
    // Set first, because isCurrent and upgrade compare against the connection's catalog.
    c.catalog() = target;
    if (isCurrent(c))
        return;
    Transaction tx = c.transaction();
    upgrade(c);
    tx.commit();
}

void upgradeBusinessDatabase(Connection& c, const UpgradeProgress& progress)
{
    c.catalog() = Schema::business();
    // A server database that holds none of our tables is made by the set-up
    // program, not here.
    if (isCurrent(c) || !hasAnyCatalogTable(c))
        return;
    Transaction tx = c.transaction();
    upgrade(c, progress);
    tx.commit();
}

void createBusinessDatabase(Connection& c, StarterContent::Choice starter, const UpgradeProgress& progress)
{
    c.catalog() = Schema::business();
    // The start tables are looked at only when the schema is current, so they exist by then.
    if (isCurrent(c) && !hasEmptyStartTable(c))
        return;
    Transaction tx = c.transaction();
    const bool isNew = upgrade(c, progress);

    // Each start table is tested by itself, after the upgrade has made it. A database whose tables
    // were emptied thus gets these rows again, but not the starter content, because it is not new.
    if (isEmptyTable(c, QStringLiteral("Company")))
        insertRow(c, QStringLiteral("Company"), {});

    if (isEmptyTable(c, QStringLiteral("AccountsMainCatagory"))) {
        // The five account types; the number is the type code, DrCr the side
        // (1 debit, 2 credit) on which the type's balance stands.
        const struct {
            int code;
            const char* name;
            int side;
        } types[] = {{1, "Assets", 1}, {2, "Liabilities", 2}, {3, "Income", 2}, {4, "Expenses", 1}, {5, "Equity", 2}};
        for (const auto& t : types)
            insertRow(c, QStringLiteral("AccountsMainCatagory"),
                      {{QStringLiteral("Lineno"), t.code},
                       {QStringLiteral("AccountName"), QString::fromLatin1(t.name)},
                       {QStringLiteral("DrCr"), t.side}});
        // The rows above carry fixed keys, so the numbering has to be moved past 5.
        moveSequencePast(c, QStringLiteral("AccountsMainCatagory"), QStringLiteral("Lineno"));
    }

    if (isEmptyTable(c, QStringLiteral("AccountsSetup")))
        insertRow(c, QStringLiteral("AccountsSetup"), {});

    if (isEmptyTable(c, QStringLiteral("Finnecialyear"))) {
        // The year comes from this computer's clock and runs from 1 January to 31 December, both
        // stored with the time 00:00.
        const int year = QDate::currentDate().year();
        insertRow(c, QStringLiteral("Finnecialyear"),
                  {{QStringLiteral("year"), year},
                   {QStringLiteral("fromdate"), QDateTime(QDate(year, 1, 1), QTime(0, 0))},
                   {QStringLiteral("todate"), QDateTime(QDate(year, 12, 31), QTime(0, 0))},
                   {QStringLiteral("en_description"), QStringLiteral("Finencial Year - %1").arg(year)},
                   {QStringLiteral("branchid"), 1}});
    }
    // Comes after the start rows and in the same transaction, so a failure here also leaves no
    // half-made database.
    if (isNew && starter == StarterContent::With)
        StarterContent::add(c);
    tx.commit();
}

void createWorkstationDatabase(Connection& c)
{
    c.catalog() = Schema::workstation();
    // A current schema is not enough: without its Company row the database still needs the insert
    // below.
    if (isCurrent(c) && !isEmptyTable(c, QStringLiteral("Company")))
        return;
    Transaction tx = c.transaction();
    upgrade(c);
    if (isEmptyTable(c, QStringLiteral("Company")))
        insertRow(c, QStringLiteral("Company"),
                  {{QStringLiteral("databasetype"), 0},
                   {QStringLiteral("POSName"), 1},
                   // The store a new business database starts with.
                   {QStringLiteral("defualtsotre"), 1}});
    tx.commit();
}

} // namespace DatabaseCreation
