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
    // Each row's amount (or value) by its key, typed: a server cannot tell
    // a bare parameter's type inside CASE.
    const auto byKey = [&](FieldType type, bool amounts, QVariantList& params) {
        const QString cast = d.columnTypeSql(ColumnDef{QString(), type});
        QString sql = QStringLiteral("CASE %1").arg(key);
        for (const QuantityTakes::Row& r : t.rows) {
            sql += QStringLiteral(" WHEN ? THEN CAST(? AS %1)").arg(cast);
            params << r.key << (amounts ? QVariant(r.amount) : r.value);
        }
        return sql + QStringLiteral(" END");
    };
    QVariantList amountParams;
    const QString amount = byKey(FieldType::Float, true, amountParams);
    QVariantList params = amountParams;
    QString sql = QStringLiteral("UPDATE {%1} SET %2 = COALESCE(%2, 0) - %3").arg(t.table, q, amount);
    if (!t.perRowColumn.isEmpty()) {
        const TableDef* table = c.catalog().table(t.table);
        const ColumnDef* column = table ? table->column(t.perRowColumn) : nullptr;
        sql += QStringLiteral(", {%1} = %2").arg(t.perRowColumn, byKey(column ? column->type : FieldType::Float, false, params));
    }
    if (!t.extraSets.isEmpty()) {
        sql += QStringLiteral(", ") + t.extraSets;
        params += t.extraParams;
    }
    sql += QStringLiteral(" WHERE %1 IN (%2)").arg(key, marks);
    params += keys;
    // As a single take: only a taking is checked, with the same allowance.
    if (!t.belowZero) {
        sql += QStringLiteral(" AND (%1 <= 0 OR COALESCE(%2, 0) - %1 >= -0.000001)").arg(amount, q);
        params += amountParams;
        params += amountParams;
    }
    QSqlQuery& query = c.execWrite(d.expandNames(sql), params);
    const int written = query.numRowsAffected();
    query.finish();
    return written == static_cast<int>(t.rows.size());
}
