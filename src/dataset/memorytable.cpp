/*
 * Turns the given connection into an in-memory SQLite database with one table, filled through one
 * parameterised INSERT run per row.
 */
#include "memorytable.h"

#include "connection.h"

#include <QStringList>

void openMemoryTable(Connection& c, const TableDef& table, const QList<QVariantList>& rows)
{
    c.open(ConnectionParams::sqlite(QStringLiteral(":memory:")));
    // Emptied first, so that createMissingTables finds this table alone.
    c.catalog() = Catalog();
    c.catalog().add(table);
    c.createMissingTables();
    if (table.columns.isEmpty())
        return;
    QStringList cols;
    QStringList marks;
    for (const ColumnDef& col : table.columns) {
        cols << c.quote(col.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(c.quote(table.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Transaction tx = c.transaction();
    for (const QVariantList& row : rows) {
        // Values must match the marks: for three columns, a fourth is dropped and a lone one gains
        // two nulls.
        QVariantList values = row.mid(0, table.columns.size());
        while (values.size() < table.columns.size())
            values << QVariant();
        c.execWrite(insert, values).finish();
    }
    tx.commit();
}
