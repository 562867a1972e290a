#include "databasecreation.h"

#include "connection.h"
#include "schema.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace {

// A row with every column at its empty value (0, false, empty text) unless
// given, so that SQL comparisons such as "Save1 = 0" find it as the screens do.
void insertRow(Connection& c, const QString& tableName, const QVariantMap& values)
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
        if (!v.isValid()) {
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
    c.execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(c.quote(t.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params)
        .finish();
}

bool isEmptyTable(Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.quote(table))).toLongLong() == 0;
}

// Tables keep their own numbering; after rows with fixed keys the next
// automatic key must come after them.
void moveSequencePast(Connection& c, const QString& table, const QString& key)
{
    if (c.dialect().kind() != Dialect::Kind::Postgres)
        return;
    c.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT MAX(%1) FROM %2))")
               .arg(c.quote(key), c.quote(table)),
           {c.dialect().foldIdentifier(table), c.dialect().foldIdentifier(key)})
        .finish();
}

} // namespace

namespace DatabaseCreation {

void createBusinessDatabase(Connection& c)
{
    c.catalog() = Schema::business();
    Transaction tx = c.transaction();
    c.createMissingTables();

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
        moveSequencePast(c, QStringLiteral("AccountsMainCatagory"), QStringLiteral("Lineno"));
    }

    if (isEmptyTable(c, QStringLiteral("AccountsSetup")))
        insertRow(c, QStringLiteral("AccountsSetup"), {});

    if (isEmptyTable(c, QStringLiteral("Finnecialyear"))) {
        const int year = QDate::currentDate().year();
        insertRow(c, QStringLiteral("Finnecialyear"),
                  {{QStringLiteral("year"), year},
                   {QStringLiteral("fromdate"), QDateTime(QDate(year, 1, 1), QTime(0, 0))},
                   {QStringLiteral("todate"), QDateTime(QDate(year, 12, 31), QTime(0, 0))},
                   {QStringLiteral("en_description"), QStringLiteral("Finencial Year - %1").arg(year)},
                   {QStringLiteral("branchid"), 1}});
    }
    tx.commit();
}

void createWorkstationDatabase(Connection& c)
{
    c.catalog() = Schema::workstation();
    Transaction tx = c.transaction();
    c.createMissingTables();
    if (isEmptyTable(c, QStringLiteral("Company")))
        insertRow(c, QStringLiteral("Company"), {{QStringLiteral("databasetype"), 0}, {QStringLiteral("POSName"), 1}});
    tx.commit();
}

} // namespace DatabaseCreation
