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
