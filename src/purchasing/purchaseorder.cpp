/*
 * Runs the purchase order on top of PurchaseDocument, supplying the order's tables, the totals to
 * recompute and a separate list of orders. Receiving goods bypasses the datasets: takeIn works in
 * SQL on stored rows, so receive stores the pending line first and stands on the order again
 * afterwards. Save1 is the lock, tested through editable() before the user is asked and once more
 * inside takeIn's transaction.
 */
#include "purchaseorder.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "prompter.h"
#include "ruleutil.h"

namespace {

const QString orderTable = QStringLiteral("PurchaseOrderMain");
const QString orderLines = QStringLiteral("PurchaseOrderDetails");

} // namespace

DocumentShape PurchaseOrder::shapeOf(DataModule& dm)
{
    return {.header = dm.PO_MAIN,
            .lines = dm.PO_Details,
            .key = QStringLiteral("Purchase_Main_Id"),
            .lineKey = QStringLiteral("Lineno"),
            .lineLink = QStringLiteral("Purchase_Main_ID"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = QStringLiteral("Purchase Order")};
}

PurchaseOrder::PurchaseOrder(DataModule& dm, Prompter& prompter)
    : PurchaseDocument(dm, prompter, shapeOf(dm), orderTable, orderLines),
      orderList(&dm.VaredizovADO, QStringLiteral("PurchaseOrderList"))
{
    orderList.setReadOnly(true);
    orderList.setTableName(orderTable);
    orderList.setOrder(QStringLiteral("Purchase_Main_Id"));
}

// Pending edits are stored before the list is read, otherwise it would show the order as it was.
// Reopening loses the position, so the cursor is put back on the current order, unless there is
// none (0).
void PurchaseOrder::openList()
{
    storeLine();
    storeHeader();
    orderList.close();
    orderList.open();
    const qint64 order = current();
    if (order != 0)
        orderList.locate(QStringLiteral("Purchase_Main_Id"), order);
}

bool PurchaseOrder::showListed()
{
    const QVariant order = RuleUtil::currentValue(orderList, QStringLiteral("Purchase_Main_Id"));
    if (order.isNull())
        return false;
    storeLine();
    storeHeader();
    return standOn(order.toLongLong());
}

// The value is taken by position, so the item row needs at least 11 values in the order the caller
// selects them.
void PurchaseOrder::fillItemLine(Dataset& l, const QVariantList& item)
{
    set(l, "location", item.at(10));
}

QStringList PurchaseOrder::emptiedTotals() const
{
    // Every sum over the lines, so that an empty order's net is its round-off.
    return {QStringLiteral("Total_Amount"), QStringLiteral("discount"),     QStringLiteral("Net_Amount"),
            QStringLiteral("paid"),         QStringLiteral("outstanding"),  QStringLiteral("salestax"),
            QStringLiteral("TotalQty"),     QStringLiteral("QtyReceived"), QStringLiteral("QtyNet"),
            QStringLiteral("ForgenAmount")};
}

void PurchaseOrder::totalsAfterDeleting()
{
    const auto sums = RuleUtil::firstRow(
        db(), named(QStringLiteral("SELECT SUM({T_Prince}), SUM({ForgenAmount}), SUM({salestax}), SUM({Qty}), SUM({QtyReceived}) "
                                   "FROM {L} WHERE {Purchase_Main_ID} = ?")),
        {current()}, 5);
    // SUM over no lines yields nulls, and a missing row counts as 0. Lines of 10 and 5 with 4 and
    // 0 received give TotalQty 15, QtyReceived 4 and QtyNet 11.
    auto sum = [&](int i) { return sums ? RuleUtil::num(sums->at(i)) : 0.0; };
    Dataset& h = header();
    h.edit();
    set(h, "Total_Amount", sum(0));
    set(h, "ForgenAmount", sum(1));
    set(h, "salestax", sum(2));
    set(h, "TotalQty", sum(3));
    set(h, "QtyReceived", sum(4));
    set(h, "QtyNet", sum(3) - sum(4));
    // A refused post is cancelled so that the header does not stay in edit mode.
    if (!h.post())
        h.cancel();
}

bool PurchaseOrder::receive()
{
    storeLine();
    const qint64 order = current();
    if (!editable() || !prompter_.confirm(QStringLiteral("Are you sure to Recive")))
        return false;
    bool received = false;
    try {
        received = takeIn(db(), order);
    } catch (const DbError&) {
        standOn(order);
        throw;
    }
    standOn(order);
    if (!received)
        return false;
    prompter_.info(QStringLiteral("Finish Qty Receving"));
    return true;
}

// One statement moves each line's quantity, so a second workstation (or a
// second press after an unanswered commit) finds 0 being received and adds
// nothing. The lock is read again inside the transaction, under the row's
// write lock.
bool PurchaseOrder::takeIn(Connection& c, qint64 order)
{
    // takeIn is static and so has no document whose table names it could use; this fills in {H}
    // and {L} itself.
    auto named = [](const char* sql) {
        return QString::fromLatin1(sql).replace(QStringLiteral("{H}"), QStringLiteral("{%1}").arg(orderTable))
            .replace(QStringLiteral("{L}"), QStringLiteral("{%1}").arg(orderLines));
    };
    Transaction tx = c.transaction();
    // Changes nothing but a null Save1, which becomes 0. It is written as an UPDATE to lock the
    // header row, and its row count tells whether the order exists and is unlocked.
    if (RuleUtil::write(c, named("UPDATE {H} SET {Save1} = COALESCE({Save1}, 0) WHERE {Purchase_Main_Id} = ? AND COALESCE({Save1}, 0) = 0"),
                        {order})
        == 0)
        return false;
    // With Qty 10, QtyReceived 4 and QtyReceiving 3 the line ends at 7 received, 3 open and 0
    // being received. QtyNet repeats the sum because standard SQL reads the old QtyReceived on the
    // right-hand side.
    RuleUtil::write(c, named("UPDATE {L} SET {QtyReceived} = COALESCE({QtyReceived}, 0) + COALESCE({QtyReceiving}, 0), "
                             "{QtyNet} = COALESCE({Qty}, 0) - (COALESCE({QtyReceived}, 0) + COALESCE({QtyReceiving}, 0)), "
                             "{QtyReceiving} = 0 WHERE {Purchase_Main_ID} = ?"),
                    {order});
    // Must follow the line update, as it sums the new line quantities.
    RuleUtil::write(c, named("UPDATE {H} SET {QtyReceived} = (SELECT COALESCE(SUM({QtyReceived}), 0) FROM {L} WHERE {Purchase_Main_ID} = ?), "
                             "{QtyNet} = (SELECT COALESCE(SUM({Qty}), 0) - COALESCE(SUM({QtyReceived}), 0) FROM {L} "
                             "WHERE {Purchase_Main_ID} = ?) WHERE {Purchase_Main_Id} = ?"),
                    {order, order, order});
    tx.commit();
    return true;
}

bool PurchaseOrder::addFromReorderList(const QString& barcode)
{
    if (!editable())
        return false;
    const auto item = RuleUtil::itemByBarcode(db(), barcode.trimmed(), {QStringLiteral("Lineno")});
    return item && addItem(item->at(0).toLongLong()) == Result::Done;
}
