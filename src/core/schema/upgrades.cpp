#include "databasecreation.h"

#include "connection.h"
#include "dialect.h"

#include <QSqlQuery>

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

// The indexes the upgrade has just made on folded texts have no statistics
// yet, and the server gathers them only once enough rows have changed: until
// then it takes every text searched for as common and reads a search list's
// items one by one in key order, for a text few items hold the whole table.
void gatherSearchStatistics(Connection& c)
{
    if (c.dialect().kind() != Dialect::Kind::Postgres)
        return;
    QSqlQuery q(c.database());
    for (const TableDef* t : c.catalog().tables())
        if (!t->searchColumns.isEmpty() && !q.exec(QStringLiteral("ANALYZE %1").arg(c.quote(t->name))))
            throw DbError(QStringLiteral("The database's search indexes cannot be brought up to date."));
}

} // namespace

void runUpgradeStep(Connection& connection, int version)
{
    switch (version) {
    // The business database reached version 2 with its search indexes, so
    // folding comes with version 3 there and with version 2 for the
    // workstation's; it may run twice on an old database, which is harmless.
    case 2:
    case 3: foldEveryLetter(connection); break;
    case 5: markLedgerChanges(connection); break;
    case 7: gatherSearchStatistics(connection); break;
    default: break;
    }
}

} // namespace DatabaseCreation
