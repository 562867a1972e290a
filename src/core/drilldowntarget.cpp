/*
 * Resolves a ledger code and a number text to a document by matching the code in a fixed table,
 * checking the user's right, then counting rows in that document's table. The first check that
 * fails ends the search with an empty result.
 */
#include "drilldowntarget.h"

#include "connection.h"
#include "session.h"

namespace DrillDown {

namespace {

struct Kind {
    const char* code;
    const char* table;
    const char* key;
    const char* right;  // empty: every user
};

// Codes compare with letter case, as the ledger stores them.
constexpr Kind kinds[] = {
    {"RV", "CashReciveMain", "lineno", ""},
    {"PV", "CashIssuMain", "lineno", ""},
    {"JV", "Daily_Trasection_Main", "lineno", ""},
    {"PI", "Purchase_Main", "Purchase_Main_Id", "Purchase"},
    {"SI", "Sales_Main", "Sales_Main_Id", "Sales"},
    {"SR", "Sales_Main_Return", "Sales_Main_Return_ID", "Sales_Return"},
    {"PR", "Purchase_Main_Return", "Purchase_Main_Return_Id", "Purchase_Return"},
};

} // namespace

std::optional<Target> find(Connection& c, const QString& code, const QString& number)
{
    bool whole = false;
    const qint64 n = number.trimmed().toLongLong(&whole);
    // " 42 " passes as 42, while "12.5", an empty text, 0 and -3 stop here before any query runs.
    if (!whole || n <= 0)
        return std::nullopt;
    for (const Kind& k : kinds) {
        if (code != QLatin1String(k.code))
            continue;
        // Checked ahead of the query, so a user without the right gets the same answer whether or
        // not the document exists.
        if (*k.right && !Session::hasRight(QString::fromLatin1(k.right)))
            return std::nullopt;
        const QString sql = c.dialect().expandNames(
            QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE {%2} = ?").arg(QLatin1String(k.table), QLatin1String(k.key)));
        if (c.scalar(sql, {n}).toLongLong() == 0)
            return std::nullopt;
        return Target{code, n};
    }
    return std::nullopt;
}

} // namespace DrillDown
