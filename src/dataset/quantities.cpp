#include "quantities.h"

#include "connection.h"

bool takeQuantity(Connection& c, const QuantityTake& t)
{
    const QString q = QStringLiteral("{%1}").arg(t.column);
    QString sql = QStringLiteral("UPDATE {%1} SET %2 = COALESCE(%2, 0) - ?").arg(t.table, q);
    QVariantList params{t.amount};
    if (!t.extraSets.isEmpty()) {
        sql += QStringLiteral(", ") + t.extraSets;
        params += t.extraParams;
    }
    sql += QStringLiteral(" WHERE {%1} = ?").arg(t.keyColumn);
    params << t.key;
    // Only a taking is checked: a negative amount puts stock back. The
    // allowance keeps sums such as 0.1 + 0.2 from failing against 0.3.
    if (!t.belowZero && t.amount > 0) {
        sql += QStringLiteral(" AND COALESCE(%1, 0) - ? >= -0.000001").arg(q);
        params << t.amount;
    }
    QSqlQuery& query = c.execWrite(c.dialect().expandNames(sql), params);
    const int written = query.numRowsAffected();
    query.finish();
    return written > 0;
}

bool takeQuantities(Connection& c, const QuantityTakes& t)
{
    if (t.rows.empty())
        return true;
    const Dialect& d = c.dialect();
    const QString q = QStringLiteral("{%1}").arg(t.column);
    const QString key = QStringLiteral("{%1}").arg(t.keyColumn);
    QVariantList keys;
    for (const QuantityTakes::Row& r : t.rows)
        keys << r.key;
    const QString marks = Dialect::marks(keys.size());
    if (d.kind() == Dialect::Kind::Postgres)
        c.exec(d.expandNames(QStringLiteral("SELECT %1 FROM {%2} WHERE %1 IN (%3) ORDER BY %1 FOR UPDATE").arg(key, t.table, marks)),
               keys)
            .finish();
    // The rows' keys, amounts (and values) joined as a list of values: each
    // row's own are found by the join instead of by a CASE over every row,
    // and the statement's text grows by one short row a row. A server cannot
    // tell a bare parameter's type inside VALUES: there they are typed
    // (SQLite takes each value as bound).
    const bool typed = d.kind() == Dialect::Kind::Postgres;
    const auto param = [&](const QString& column, FieldType otherwise) {
        if (!typed)
            return QStringLiteral("?");
        const TableDef* table = c.catalog().table(t.table);
        const ColumnDef* def = table && !column.isEmpty() ? table->column(column) : nullptr;
        return QStringLiteral("CAST(? AS %1)").arg(d.columnTypeSql(ColumnDef{QString(), def ? def->type : otherwise}));
    };
    const bool perRow = !t.perRowColumn.isEmpty();
    QString row = QStringLiteral("(%1, %2").arg(param(t.keyColumn, FieldType::Integer), param(QString(), FieldType::Float));
    if (perRow)
        row += QStringLiteral(", ") + param(t.perRowColumn, FieldType::Float);
    row += QLatin1Char(')');
    QStringList rows;
    QVariantList values;
    for (const QuantityTakes::Row& r : t.rows) {
        rows << row;
        values << r.key << QVariant(r.amount);
        if (perRow)
            values << r.value;
    }
    // SQLite names a VALUES list's columns column1, column2...; a server is
    // told the same names.
    const QString alias = d.kind() == Dialect::Kind::Postgres
        ? (perRow ? QStringLiteral("v(column1, column2, column3)") : QStringLiteral("v(column1, column2)"))
        : QStringLiteral("v");
    const QString target = QStringLiteral("{%1}.%2").arg(t.table, q);
    QString sql = QStringLiteral("UPDATE {%1} SET %2 = COALESCE(%3, 0) - v.column2").arg(t.table, q, target);
    QVariantList params;
    if (perRow)
        sql += QStringLiteral(", {%1} = v.column3").arg(t.perRowColumn);
    if (!t.extraSets.isEmpty()) {
        sql += QStringLiteral(", ") + t.extraSets;
        params += t.extraParams;
    }
    sql += QStringLiteral(" FROM (VALUES %1) AS %2 WHERE {%3}.%4 = v.column1")
               .arg(rows.join(QStringLiteral(", ")), alias, t.table, key);
    params += values;
    // As a single take: only a taking is checked, with the same allowance.
    if (!t.belowZero)
        sql += QStringLiteral(" AND (v.column2 <= 0 OR COALESCE(%1, 0) - v.column2 >= -0.000001)").arg(target);
    QSqlQuery& query = c.execWrite(d.expandNames(sql), params);
    const int written = query.numRowsAffected();
    query.finish();
    return written == static_cast<int>(t.rows.size());
}
