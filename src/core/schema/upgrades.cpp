#include "databasecreation.h"

#include "connection.h"
#include "dbfailure.h"
#include "dialect.h"
#include "maintenance.h"
#include "ruleutil.h"

#include <QDateTime>
#include <QSqlQuery>

#include <map>
#include <vector>

// Data changes that a new schema version needs beyond its new tables,
// columns and indexes (which the upgrade adds by itself from the schema
// files). Each runs once, inside the upgrade's transaction, when a database
// passes from version - 1 to version. Version 1 is the first recorded one.
namespace DatabaseCreation {

namespace {

// Folding ignores letter case for every alphabet, not only A to Z. On
// SQLite the indexes of text columns were ordered by the engine's own NOCASE
// and are put in the order of the one that replaces it; on PostgreSQL the
// folded indexes are made again under the collation that folds every letter
// (the upgrade has added them as "..._fold"), and the old ones go.
void foldEveryLetter(Connection& c)
{
    if (c.dialect().kind() == Dialect::Kind::Sqlite) {
        c.exec(QStringLiteral("REINDEX NOCASE")).finish();
        return;
    }
    QSqlQuery ddl(c.database());  // DDL cannot be a prepared statement on PostgreSQL
    for (const TableDef* t : c.catalog().tables())
        for (const QStringList& cols : t->indexes)
            if (!ddl.exec(QStringLiteral("DROP INDEX IF EXISTS %1")
                              .arg(c.quote(Dialect::indexName(*t, cols) + QStringLiteral("_ci")))))
                throw DbError(QStringLiteral("The database's search indexes cannot be brought up to date."));
    // The trigram indexes of the first search index read the unfolded column.
    for (const TableDef* t : c.catalog().tables())
        for (const QString& col : t->searchColumns)
            if (!ddl.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(c.quote(QStringLiteral("ix_%1_%2_search").arg(t->name, col)))))
                throw DbError(QStringLiteral("The database's search indexes cannot be brought up to date."));
}

// The party balances are brought up to date from the accounts that changed
// since the last time (Maintenance::updateChangedPartyBalances): every write
// of a ledger row's account or amounts, and of a party's account, side or
// figures, leaves its account in LedgerChanges. Every party counts as
// changed once, so that the first update after this step takes them all.
void markLedgerChanges(Connection& c)
{
    const Dialect& d = c.dialect();
    const QString mark = d.expandNames(QStringLiteral("INSERT INTO {LedgerChanges} ({Sub_Account}, {Taken}) VALUES "));
    auto value = [&](const char* row, const char* column) {
        return QStringLiteral("(%1.%2, 0)").arg(QLatin1String(row), d.quote(QLatin1String(column)));
    };
    struct Trigger {
        const char* name;
        const char* table;
        QString event;
        QString values;
    };
    const QList<Trigger> triggers{
        {"transection_changes_ai", "Transection", QStringLiteral("INSERT"), value("NEW", "Sub_Account")},
        {"transection_changes_ad", "Transection", QStringLiteral("DELETE"), value("OLD", "Sub_Account")},
        {"transection_changes_au", "Transection", d.expandNames(QStringLiteral("UPDATE OF {Sub_Account}, {DR}, {CR}")),
         value("OLD", "Sub_Account") + QStringLiteral(", ") + value("NEW", "Sub_Account")},
        {"accountslist_changes_ai", "AccountsList", QStringLiteral("INSERT"), value("NEW", "AccNo")},
        {"accountslist_changes_au", "AccountsList",
         d.expandNames(QStringLiteral("UPDATE OF {AccNo}, {AccTpey}, {dr}, {cr}, {netbalance}")), value("NEW", "AccNo")},
    };
    for (const Trigger& t : triggers)
        for (const QString& sql : d.createRowTriggerSql(QLatin1String(t.name), d.quote(QLatin1String(t.table)), t.event,
                                                        mark + t.values))
            c.execDirect(sql);
    c.execWrite(d.expandNames(QStringLiteral("INSERT INTO {LedgerChanges} ({Sub_Account}, {Taken}) "
                                             "SELECT {AccNo}, 0 FROM {AccountsList}")))
        .finish();
}

// The cash and bank accounts' totals are read from CashTotals instead of
// summed over their whole history: each ledger row written, moved to another
// account or removed adds its movement there for an account that has rows
// there, and the totals' update folds an account's movements into one row.
// Rows are only added, so postings on one account never wait on each other
// for them. The accounts there are now get their rows from the ledger as it
// stands.
void keepCashTotals(Connection& c)
{
    const Dialect& d = c.dialect();
    const auto movement = [&](const char* row, const char* sign) {
        return d.expandNames(QStringLiteral("INSERT INTO {CashTotals} ({Sub_Account}, {DR}, {CR}) "
                                            "SELECT %1.{Sub_Account}, %2COALESCE(%1.{DR}, 0), %2COALESCE(%1.{CR}, 0) "
                                            "WHERE EXISTS (SELECT 1 FROM {CashTotals} WHERE {Sub_Account} = %1.{Sub_Account})")
                                 .arg(QLatin1String(row), QLatin1String(sign)));
    };
    struct Trigger {
        const char* name;
        QString event;
        QString statement;
    };
    const QList<Trigger> triggers{
        {"transection_cash_ai", QStringLiteral("INSERT"), movement("NEW", "")},
        {"transection_cash_ad", QStringLiteral("DELETE"), movement("OLD", "-")},
        {"transection_cash_au", d.expandNames(QStringLiteral("UPDATE OF {Sub_Account}, {DR}, {CR}")),
         movement("OLD", "-") + QStringLiteral("; ") + movement("NEW", "")},
    };
    for (const Trigger& t : triggers)
        for (const QString& sql : d.createRowTriggerSql(QLatin1String(t.name), d.quote(QStringLiteral("Transection")), t.event,
                                                        t.statement))
            c.execDirect(sql);
    Maintenance::addMissingCashTotals(c);
}

// The indexes the upgrade has just made on folded texts have no statistics
// yet, and the server gathers them only once enough rows have changed: until
// then it takes every text searched for as common and reads a search list's
// items one by one in key order, for a text few items hold the whole table.
void analyzeTables(Connection& c, QStringList TableDef::*columns)
{
    if (c.dialect().kind() != Dialect::Kind::Postgres)
        return;
    QSqlQuery q(c.database());
    for (const TableDef* t : c.catalog().tables())
        if (!(t->*columns).isEmpty() && !q.exec(QStringLiteral("ANALYZE %1").arg(c.quote(t->name))))
            throw DbError(QStringLiteral("The database's search indexes cannot be brought up to date."));
}

void gatherSearchStatistics(Connection& c)
{
    analyzeTables(c, &TableDef::searchColumns);
}

// The same for the document lines' barcodes, whose trigram indexes the
// stock enquiry's histories read: without statistics of the folded
// barcodes the server guesses how many lines a barcode is contained in.
void gatherContainsStatistics(Connection& c)
{
    analyzeTables(c, &TableDef::containsColumns);
}

// Items that share a barcode (letter case ignored, as every look-up ignores
// it), made by two workstations entering the same new item at once, become
// one before the unique index forbids it: the first, which every look-up,
// sale and stock rebuild has used, takes the others' quantities and keeps
// the stock's value; the others go. Nothing else refers to an item by its
// key: document lines, store rows and serial numbers name the barcode,
// which finds the kept item as it found the others.
namespace ItemMerge {

using RuleUtil::num;

bool isQuantity(const QString& column)
{
    static const QStringList quantities{QStringLiteral("Qty"), QStringLiteral("Qty2"), QStringLiteral("Qty_Enventory"),
                                        QStringLiteral("QtyMoving"), QStringLiteral("Qty_Under_Demand"),
                                        QStringLiteral("Qty_Net")};
    return quantities.contains(column, Qt::CaseInsensitive);
}

bool isLastDate(const QString& column)
{
    return column.compare(QStringLiteral("Lastpurchasedate"), Qt::CaseInsensitive) == 0
        || column.compare(QStringLiteral("Lastsalesdate"), Qt::CaseInsensitive) == 0;
}

QVariant later(const QVariant& a, const QVariant& b)
{
    const QDateTime x = toFieldValue(FieldType::DateTime, a).toDateTime();
    const QDateTime y = toFieldValue(FieldType::DateTime, b).toDateTime();
    if (!y.isValid() || (x.isValid() && x >= y))
        return a;
    return b;
}

bool isEmpty(const QVariant& v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Each duplicate item's key with the key of the first item of its barcode.
std::map<qint64, std::vector<qint64>> duplicates(Connection& c)
{
    const QString first = QStringLiteral("(SELECT MIN(t.{Lineno} + 0) FROM {Stock} t WHERE %1)")
                              .arg(c.dialect().compareTextCaseInsensitive(QStringLiteral("t.{Barcode}"), QStringLiteral("="),
                                                                          QStringLiteral("s.{Barcode}")));
    std::map<qint64, std::vector<qint64>> out;
    for (const QVariantList& r :
         RuleUtil::allRows(c, QStringLiteral("SELECT x.id, x.keep FROM (SELECT s.{Lineno} AS id, %1 AS keep FROM {Stock} s "
                                             "WHERE s.{Barcode} <> '') x WHERE x.keep <> x.id ORDER BY x.keep, x.id")
                                  .arg(first),
                           {}, 2))
        out[r[1].toLongLong()].push_back(r[0].toLongLong());
    return out;
}

// The kept item's values: quantities summed, the cost averaged so that the
// stock keeps its value, the latest dates, and what the first leaves empty
// taken from the others.
QVariantList merged(const TableDef& stock, const QList<QVariantList>& rows)
{
    QVariantList out = rows.first();
    const int qty = stock.columnIndex(QStringLiteral("Qty"));
    const int cost = stock.columnIndex(QStringLiteral("Unit_Prince"));
    double held = 0, value = 0;
    for (const QVariantList& r : rows)
        if (num(r[qty]) > 0 && !r[cost].isNull()) {
            held += num(r[qty]);
            value += num(r[qty]) * num(r[cost]);
        }
    for (int i = 0; i < stock.columns.size(); ++i) {
        const QString& name = stock.columns[i].name;
        for (qsizetype n = 1; n < rows.size(); ++n) {
            const QVariant& v = rows[n][i];
            if (isQuantity(name)) {
                if (!out[i].isNull() || !v.isNull())
                    out[i] = num(out[i]) + num(v);
            }
            else if (isLastDate(name))
                out[i] = later(out[i], v);
            else if (isEmpty(out[i]) && !isEmpty(v))
                out[i] = v;
        }
    }
    if (held > 0)
        out[cost] = value / held;
    const int level = stock.columnIndex(QStringLiteral("lesqty"));
    const int shortfall = stock.columnIndex(QStringLiteral("lesqtydef"));
    out[shortfall] = std::max(0.0, num(out[level]) - num(out[qty]));
    return out;
}

void mergeItemsSharingABarcode(Connection& c)
{
    const auto groups = duplicates(c);
    if (groups.empty())
        return;
    const TableDef& stock = c.table(QStringLiteral("Stock"));
    const int key = stock.columnIndex(stock.key);
    QStringList columns, sets;
    for (const ColumnDef& col : stock.columns) {
        columns << QStringLiteral("{%1}").arg(col.name);
        if (!col.autoIncrement)
            sets << QStringLiteral("{%1} = ?").arg(col.name);
    }
    const QString read = QStringLiteral("SELECT %1 FROM {Stock} WHERE {Lineno} = ?").arg(columns.join(QStringLiteral(", ")));
    QStringList report;
    const int width = int(stock.columns.size());
    for (const auto& [keep, others] : groups) {
        QList<QVariantList> rows{*RuleUtil::firstRow(c, read, {keep}, width)};
        QStringList ids;
        for (qint64 id : others) {
            rows << *RuleUtil::firstRow(c, read, {id}, width);
            ids << QString::number(id);
        }
        const QVariantList values = merged(stock, rows);
        QVariantList params;
        for (int i = 0; i < stock.columns.size(); ++i)
            if (i != key)
                params << c.dialect().toDatabase(stock.columns[i].type, values[i]);
        RuleUtil::write(c, QStringLiteral("UPDATE {Stock} SET %1 WHERE {Lineno} = ?").arg(sets.join(QStringLiteral(", "))),
                        params << keep);
        for (qint64 id : others)
            RuleUtil::write(c, QStringLiteral("DELETE FROM {Stock} WHERE {Lineno} = ?"), {id});
        report << QStringLiteral("barcode %1: items %2 into item %3, quantity now %4")
                      .arg(rows.first()[stock.columnIndex(QStringLiteral("Barcode"))].toString(), ids.join(QStringLiteral(", ")))
                      .arg(keep)
                      .arg(num(values[stock.columnIndex(QStringLiteral("Qty"))]));
    }
    ErrorLog::write(QStringLiteral("Schema upgrade: items sharing a barcode are merged into the first, unless the upgrade "
                                   "fails and nothing changes:\n") + report.join(QLatin1Char('\n')));
}

} // namespace ItemMerge

// The data step of each version that has one, with what the upgrade shows
// while it runs.
struct Step {
    int version;
    const char* name;
    void (*run)(Connection&);
};
// The business database reached version 2 with its search indexes, so
// folding comes with version 3 there and with version 2 for the
// workstation's; it may run twice on an old database, which is harmless.
// Version 16 adds the indexes of the search columns' characters (on
// PostgreSQL); version 17 adds SQLite's, made and filled with the other
// search indexes, so it needs no step here. Version 18 adds the index of
// the point of sale's quick items, made with the other indexes. Version 19
// adds the server's trigram indexes of the document lines' barcodes, made
// with the search indexes.
const Step steps[] = {
    {2, "search indexes that ignore letter case in every alphabet", foldEveryLetter},
    {3, "search indexes that ignore letter case in every alphabet", foldEveryLetter},
    {5, "the party balances kept up to date", markLedgerChanges},
    {7, "statistics of the search indexes", gatherSearchStatistics},
    {9, "items that share a barcode merged", ItemMerge::mergeItemsSharingABarcode},
    {14, "the cash accounts' totals kept up to date", keepCashTotals},
    {16, "statistics of the search indexes", gatherSearchStatistics},
    {19, "statistics of the document lines' barcode indexes", gatherContainsStatistics},
};

const Step* stepOf(int version)
{
    for (const Step& s : steps)
        if (s.version == version)
            return &s;
    return nullptr;
}

} // namespace

void runUpgradeStep(Connection& connection, int version)
{
    if (const Step* s = stepOf(version))
        s->run(connection);
}

QString upgradeStepName(int version)
{
    const Step* s = stepOf(version);
    return s ? QString::fromUtf8(s->name) : QString();
}

} // namespace DatabaseCreation
