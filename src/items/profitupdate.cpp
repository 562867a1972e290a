/*
 * Recalculates cost and profit for the sales lines of a period and then for its invoices. For each
 * line, run() finds the item, asks purchaseCost for the matching purchase, stores that cost on the
 * item and writes the line from it. The invoice sums come last because they read the lines just
 * written. They take in the whole invoice, including lines dated outside the period. The steps
 * share one transaction.
 */
#include "profitupdate.h"

#include "connection.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "item_rules.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDateTime>

namespace {

using RuleUtil::num;

// The cost of the item's purchase that the sale drew on: the last purchase
// line on or before the sale, else the first one after it.
std::optional<double> purchaseCost(Connection& c, const QString& barcode, const QVariant& saleDate)
{
    // Ignores case, so purchases typed in another case still match.
    const QString same = c.dialect().compareTextCaseInsensitive(c.quote(QStringLiteral("barcode")),
                                                                QStringLiteral("="), QStringLiteral("?"));
    // The first pass looks back and takes the highest `Lineno`, the second looks ahead and takes
    // the lowest. Last and first go by line number, not by date.
    for (const auto& [when, order] : {std::pair{"<=", "DESC"}, std::pair{">=", "ASC"}}) {
        const auto row = RuleUtil::firstRow(
            c,
            QStringLiteral("SELECT {costprice} FROM {Purchase_Detial} WHERE %1 AND {date} %2 ? ORDER BY {Lineno} %3")
                .arg(same, QLatin1String(when), QLatin1String(order)),
            {barcode, saleDate}, 1);
        if (row)
            return num(row->at(0));
    }
    // No purchase at all: the caller then keeps the item's present cost.
    return std::nullopt;
}

} // namespace

namespace ProfitUpdate {

BatchResult run(Connection& c, const QDate& from, const QDate& to, Prompter& prompter, const BatchProgress& progress)
{
    if (!prompter.confirm(QStringLiteral("Are you sure to Update profit")))
        return BatchResult::Cancelled;
    const Dialect& d = c.dialect();
    // Dates are bound, and the period runs to the end of its last day.
    const QVariant start = d.toDatabase(FieldType::DateTime, from.startOfDay());
    // The upper bound is exclusive: a period to 31 March ends before 1 April 00:00, so a sale at
    // 23:30 on the last day is included.
    const QVariant end = d.toDatabase(FieldType::DateTime, to.addDays(1).startOfDay());

    Dataset items(&c, QStringLiteral("ProfitUpdateItems"));
    items.setTableName(QStringLiteral("Stock"));
    items.setOrder(QStringLiteral("Lineno"));
    applyItemStoreRule(items);

    return BatchRun::inOneTransaction(c, prompter, QStringLiteral("All profit update"), [&] {
        // Read in full before the first write. Since each line stores its cost on the item, an
        // item sold several times ends with the cost found for its last line here.
        const auto lines = RuleUtil::allRows(
            c,
            QStringLiteral("SELECT {Sales_id}, {barcode}, {date}, {Qty}, {Unit_Prince}, {discamount}, {p_price} "
                           "FROM {Sales_Detial} WHERE {date} >= ? AND {date} < ? ORDER BY {Sales_id}"),
            {start, end}, 7);
        items.open();
        int done = 0;
        for (const QVariantList& l : lines) {
            const QString barcode = l[1].toString();
            // Starts from the line's own cost, which stands if no item has its barcode.
            double cost = num(l[6]);
            if (const auto item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")})) {
                // The item is edited through the dataset so that its posting rule runs. Failing to
                // find it there would leave the cursor on another item, hence the error.
                if (!items.locate(QStringLiteral("Lineno"), item->at(0)))
                    throw DbError(QStringLiteral("Item %1 could not be read again.").arg(barcode));
                if (const auto bought = purchaseCost(c, barcode, l[2])) {
                    items.edit();
                    items.field(QStringLiteral("Unit_Prince")).setValue(*bought);
                    items.post();
                }
                // Read back after posting because the rule may have changed it: a negative cost is
                // stored as 0.
                cost = items.field(QStringLiteral("Unit_Prince")).asDouble();
            }
            // With quantity 3, price 10, cost 6 and discount 2, the profit is 3 * 4 - 2 = 10 and
            // the total cost 18.
            const double qty = num(l[3]);
            RuleUtil::write(c,
                            QStringLiteral("UPDATE {Sales_Detial} SET {p_price} = ?, {profit} = ?, {Total_Cost} = ? "
                                           "WHERE {Sales_id} = ?"),
                            {cost, qty * (num(l[4]) - cost) - num(l[5]), qty * cost, l[0]});
            if (progress)
                progress(++done, int(lines.size()));
        }
        // Posted invoices are written by statement: their own rules refuse a
        // change to a saved document, and only these two sums change.
        RuleUtil::write(
            c,
            QStringLiteral("UPDATE {Sales_Main} SET "
                           "{profit} = (SELECT COALESCE(SUM(l.{profit}), 0) FROM {Sales_Detial} l "
                           "WHERE l.{Sales_Main_Id} = {Sales_Main}.{Sales_Main_Id}), "
                           "{Total_Cost} = (SELECT COALESCE(SUM(l.{Total_Cost}), 0) FROM {Sales_Detial} l "
                           "WHERE l.{Sales_Main_Id} = {Sales_Main}.{Sales_Main_Id}) "
                           "WHERE {Date} >= ? AND {Date} < ?"),
            {start, end});
    });
}

} // namespace ProfitUpdate
