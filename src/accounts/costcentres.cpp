/*
 * Keeps the list of cost centres, writes a chosen centre onto documents and works out a centre's
 * report. The list functions share the data module's CostCenter cursor, but add inserts by SQL, so
 * addToList must reopen the cursor before it can find the new row. apply maps the caller's code to
 * a target: a purchase invoice is tagged whole by SQL in one transaction, the other documents only
 * at the current record of their cursor. report reads the tables without using the cursors and
 * returns finished text rows, each marked by kind for the display.
 */
#include "costcentres.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "format.h"
#include "postedguard.h"
#include "ruleutil.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

namespace CostCentres {

namespace {

using RuleUtil::num;

QVariant db(Connection& c, FieldType type, const QVariant& v)
{
    return c.dialect().toDatabase(type, v);
}

// The name column is a parameter because the tables spell it differently: CostCEnterName in some,
// CostCenterName in others.
Applied tagged(Dataset& ds, const char* nameColumn, const Centre& centre)
{
    tagCurrent(ds, QString::fromLatin1(nameColumn), centre);
    return Applied::Written;
}

// Barcodes match whatever their letter case, as they do everywhere.
QString folded(const QVariant& barcode)
{
    // The result is the key that joins purchases, sales and returns: " ab1" and "AB1" both become
    // "AB1". Every lookup has to go through here too.
    return barcode.toString().trimmed().toUpper();
}

QString n(double v)
{
    return formatNumber(v, QStringLiteral("%n"));
}

} // namespace

void tagCurrent(Dataset& ds, const QString& nameColumn, const Centre& centre)
{
    // Checked before edit(), so a closed or empty cursor is reported and never put into edit.
    if (!ds.isActive() || ds.isEmpty())
        throw DbError(QStringLiteral("There is no record to give the cost centre to."));
    ds.edit();
    // Number and name are set in the same edit, so that the record never stores one centre's
    // number with another's name.
    ds.field(QStringLiteral("CostCenterID")).setValue(centre.id);
    ds.field(nameColumn).setValue(centre.name);
    // A refused post is cancelled so that the record does not stay in edit and block later moves.
    if (!ds.post())
        ds.cancel();
}

void openList(DataModule& dm)
{
    Dataset& centres = dm.CostCenter;
    // Closing first makes the cursor query again, which brings in centres inserted by SQL.
    centres.close();
    centres.open();
}

void searchList(DataModule& dm, const QString& typed)
{
    Dataset& centres = dm.CostCenter;
    centres.setFilter(nameFilter(typed));
    // With nothing typed the filter is both empty and off, which shows the full list again.
    centres.setFiltered(!typed.isEmpty());
}

void addToList(DataModule& dm, const QString& name)
{
    // The insert comes first because it supplies the number to look for; a failure throws and
    // leaves the list as it was.
    const qint64 id = add(dm.VaredizovADO, name);
    openList(dm);
    dm.CostCenter.locate(QStringLiteral("LineNo"), id);
}

void storeListEdit(DataModule& dm)
{
    Dataset& centres = dm.CostCenter;
    // Only a changed existing row is stored here; a row still being inserted is left alone. A
    // refused change is undone.
    if (centres.state() == DatasetState::Edit && !centres.post())
        centres.cancel();
}

std::optional<Centre> current(DataModule& dm)
{
    Dataset& centres = dm.CostCenter;
    if (!centres.isActive() || centres.isEmpty())
        return std::nullopt;
    // The values are copied, so the result stays the same when the cursor moves on.
    return Centre{centres.field(QStringLiteral("LineNo")).asInteger(), centres.field(QStringLiteral("Name1")).asString()};
}

qint64 add(Connection& c, const QString& name)
{
    // The returning clause hands back the new number from the insert itself, so another user's
    // insert cannot be mistaken for this one.
    QSqlQuery& q = c.execWrite(c.dialect().expandNames(QStringLiteral("INSERT INTO {CostCenter} ({Name1}) VALUES (?)"))
                                   + c.dialect().returningClause(QStringLiteral("LineNo")),
                               {c.dialect().toDatabase(FieldType::Text, name)});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    // The query object belongs to the connection, so its result is released before the connection
    // is used again.
    q.finish();
    // A missing row and a number of 0 or less are both treated as failure, since callers use the
    // number to find the centre.
    if (id <= 0)
        throw DbError(QStringLiteral("The new cost centre could not be numbered."));
    return id;
}

QString nameFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("Name1"), typed);
}

// The taxed purchase book ("Pur") or its tax-free twin ("PurNT"): the
// header's and every line's cost centre.
void tagPurchaseInvoice(Connection& c, qint64 invoice, const Centre& centre, bool taxFree)
{
    const QString head = taxFree ? QStringLiteral("Purchase_MainNT") : QStringLiteral("Purchase_Main");
    const QString lines = taxFree ? QStringLiteral("Purchase_DetialNT") : QStringLiteral("Purchase_Detial");
    // Tells the guard which table, key and flag column to look at, and how to name the document in
    // messages.
    const PostedDocument doc{head, QStringLiteral("Purchase_Main_Id"), QStringLiteral("Save1"), QStringLiteral("purchase invoice")};
    // Header and lines are written in one transaction, so the invoice cannot end up with two
    // different centres.
    Transaction tx = c.transaction();
    // The guard is taken before the first write, inside the same transaction; false is reported as
    // a missing invoice.
    if (!PostedGuard::take(c, doc, invoice))
        throw DbError(QStringLiteral("Purchase invoice %1 does not exist.").arg(invoice));
    const QVariant id = db(c, FieldType::Integer, centre.id);
    RuleUtil::write(c, QStringLiteral("UPDATE {%1} SET {CostCenterID} = ?, {CostCEnterName} = ? WHERE {Purchase_Main_Id} = ?").arg(head),
                    {id, centre.name, invoice});
    RuleUtil::write(c, QStringLiteral("UPDATE {%1} SET {CostCenterID} = ?, {CostCEnterName} = ? WHERE {Purchase_Main_ID} = ?").arg(lines),
                    {id, centre.name, invoice});
    tx.commit();
}

Applied apply(DataModule& dm, const QString& callerCode, const Centre& centre)
{
    // Codes are compared with letter case, so "pur" would match nothing and end at None.
    if (callerCode == QLatin1String("Pur") || callerCode == QLatin1String("PurNT")) {
        const bool taxFree = callerCode == QLatin1String("PurNT");
        Dataset& header = taxFree ? dm.Purchase_MainNT : dm.Purchase_Main;
        Dataset& lines = taxFree ? dm.PurchasesNT : dm.Purchases;
        if (!header.isActive() || header.isEmpty())
            throw DbError(QStringLiteral("There is no purchase invoice to give the cost centre to."));
        // Pending header edits are settled before the SQL update, because the refresh below reads
        // the row again. If the post is refused, the edits are dropped.
        if (header.state() != DatasetState::Browse && !header.post())
            header.cancel();
        // Read after the post, when a newly entered invoice has been stored.
        const qint64 invoice = header.field(QStringLiteral("Purchase_Main_Id")).asInteger();
        tagPurchaseInvoice(dm.VaredizovADO, invoice, centre, taxFree);
        header.refresh();
        // The refresh may leave the cursor on another row, so the invoice is found again by its
        // number.
        header.locate(QStringLiteral("Purchase_Main_Id"), invoice);
        // The lines were changed by SQL too, but a closed cursor has nothing to refresh.
        if (lines.isActive())
            lines.refresh();
        return Applied::Written;
    }
    if (callerCode == QLatin1String("Paid"))
        return tagged(dm.CashIssuDetails, "CostCEnterName", centre);
    if (callerCode == QLatin1String("Sal"))
        return tagged(dm.Sales_Details, "CostCEnterName", centre);
    if (callerCode == QLatin1String("SR"))
        return tagged(dm.S_Return_Details, "CostCenterName", centre);
    if (callerCode == QLatin1String("JV"))
        return tagged(dm.Daily_Transection, "CostCEnterName", centre);
    if (callerCode == QLatin1String("PurRet"))
        return tagged(dm.P_Main_Return, "CostCenterName", centre);
    // Nothing is written for the report; the result tells the caller that the centre was chosen
    // for it.
    if (callerCode == QLatin1String("CostRep"))
        return Applied::Report;
    return Applied::None;
}

// ------------------------------------------------------------ the report

QList<ReportRow> report(Connection& c, qint64 centre)
{
    auto row = [](std::initializer_list<std::pair<int, QString>> cells, const QString& kind = {}) {
        ReportRow r;
        for (int i = 0; i < 13; ++i)
            r.cols << QString();
        // Cells are given by one-based column number and stored from zero: {4, text} goes to
        // cols[3]. Columns not named stay empty.
        for (const auto& [col, text] : cells)
            r.cols[col - 1] = text;
        r.kind = kind;
        return r;
    };
    const ReportRow empty = row({});
    QList<ReportRow> out;
    // The headings travel as an ordinary first row, so even a centre without purchases returns
    // some rows. Column 9 is unused throughout.
    out << row({{1, QStringLiteral("Item Name")}, {2, QStringLiteral("Qty")}, {3, QStringLiteral("Price")},
                {4, QStringLiteral("Net Amount")}, {5, QStringLiteral("Sale Qty")}, {6, QStringLiteral("Sale Amount")},
                {7, QStringLiteral("Profit")}, {8, QStringLiteral("Net Qty")}, {10, QStringLiteral("Stock Value")},
                {11, QStringLiteral("Pur Date")}, {12, QStringLiteral("Qty-R")}, {13, QStringLiteral("Qty-R")}},
               QStringLiteral("H"));

    // Sums of quantity and amount per barcode of a table's lines of the
    // centre, read once per table.
    struct Sums {
        double qty = 0, amount = 0;
    };
    const Dialect& d = c.dialect();
    auto sums = [&](const QString& table, const QString& centreColumn) {
        QHash<QString, Sums> out;
        const auto rows = RuleUtil::allRows(
            c, QStringLiteral("SELECT {barcode}, SUM({Qty}), SUM({T_Prince}) FROM {%1} WHERE {%2} = ? GROUP BY {barcode}")
                   .arg(table, centreColumn),
            {centre}, 3);
        for (const QVariantList& r : rows) {
            // The database may group "ab1" and "AB1" apart; folding brings them to one entry,
            // hence += and not assignment. Quantities 3 and 2 give 5.
            Sums& s = out[folded(r[0])];
            s.qty += num(r[1]);
            s.amount += num(r[2]);
        }
        return out;
    };
    const QHash<QString, Sums> returned = sums(QStringLiteral("Purchase_Detial_Return"), QStringLiteral("CostCenterId"));
    const QHash<QString, Sums> sold = sums(QStringLiteral("Sales_Detial"), QStringLiteral("CostCenterID"));
    const QHash<QString, Sums> customerReturns = sums(QStringLiteral("Sales_Detial_Return"), QStringLiteral("CostCenterID"));

    double qtyTotal = 0, amountTotal = 0, purchaseTotal = 0, soldTotal = 0, salesTotal = 0, profitTotal = 0, netTotal = 0,
           returnedTotal = 0, customerReturnedTotal = 0, stockTotal = 0;
    const auto lines = RuleUtil::allRows(
        c, QStringLiteral("SELECT {barcode}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, {T_Prince}, {date} FROM {Purchase_Detial} "
                          "WHERE {CostCenterID} = ? ORDER BY {Lineno}"),
        {centre}, 6);
    for (const QVariantList& l : lines) {
        const QString key = folded(l[0]);
        const double q = num(l[2]), p = num(l[3]), t = num(l[4]);
        // A barcode without returns or sales gives zero sums, so the formulas need no special
        // case.
        const Sums pr = returned.value(key), s = sold.value(key), sr = customerReturns.value(key);
        // Example: 10 bought at 5 for 50, 2 sent back for 10, 4 sold for 32, 1 returned by a
        // customer for 8. Amount is 40, sales 24, net quantity 10 - 4 + 1 - 2 = 5, profit (32 -
        // 20) - (8 - 5) = 9, and stock value 5 * 7 - 10 = 25.
        const double amount = t - pr.amount;
        const double salesAmount = s.amount - sr.amount;
        const double netQty = q - s.qty + sr.qty - pr.qty;
        const double profit = (s.amount - p * s.qty) - (sr.amount - p * sr.qty);
        // What is left of the line at its purchase price: customer returns
        // come back as quantity, the supplier's returns leave at their amount.
        const double stockValue = p * (q - s.qty + sr.qty) - pr.amount;
        // The raw database value is converted first, as its form depends on the database; an
        // invalid date prints as an empty cell.
        const QDateTime date = toFieldValue(FieldType::DateTime, l[5]).toDateTime();
        out << row({{1, l[1].toString()}, {2, n(q)}, {3, n(p)}, {4, n(amount)}, {5, n(s.qty)}, {6, n(salesAmount)},
                    {7, n(profit)}, {8, n(netQty)}, {10, n(stockValue)},
                    {11, date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString()},
                    {12, n(sr.qty)}, {13, QString::number(pr.qty, 'g', 15)}});
        qtyTotal += q;
        amountTotal += amount;
        // Two purchase sums are kept: this one at the full line amounts for the closing profit
        // line, amountTotal less the supplier returns for the totals.
        purchaseTotal += t;
        soldTotal += s.qty;
        salesTotal += salesAmount;
        profitTotal += profit;
        netTotal += netQty;
        returnedTotal += pr.qty;
        customerReturnedTotal += sr.qty;
        stockTotal += stockValue;
    }
    out << empty << row({{3, QStringLiteral("Total ")}, {4, n(amountTotal)}}, QStringLiteral("T"));

    // Document codes compare with letter case; SQLite's text columns would not.
    const QString exact = d.kind() == Dialect::Kind::Sqlite ? QStringLiteral(" COLLATE BINARY") : QString();
    double expenses = 0;
    // The left join keeps a ledger row whose account is not found; only its account name is then
    // empty. Payment and journal rows alone count as expenses.
    const auto ledger = RuleUtil::allRows(
        c, QStringLiteral("SELECT s.{Descriptoin}, t.{Description}, t.{Refno}, t.{DR} FROM {Transection} t "
                          "LEFT JOIN {Sub_Accounts} s ON s.{Lineno} = t.{Sub_Account} "
                          "WHERE t.{CostCenterID} = ? AND t.{Tran_Type}%1 IN ('PV', 'JV') ORDER BY t.{Lineno}")
               .arg(exact),
        {centre}, 4);
    for (const QVariantList& e : ledger) {
        out << row({{1, e[0].toString() + QLatin1Char(' ') + e[1].toString() + QStringLiteral(" Ref# ") + e[2].toString()},
                    {4, n(num(e[3]))}});
        expenses += num(e[3]);
    }
    out << row({{3, QStringLiteral("Total Exp")}, {4, n(expenses)}}, QStringLiteral("T"));

    // The amount column here includes the expenses: goods of 40 and expenses of 5 show 45, while
    // the total above the expenses shows 40.
    out << empty
        << row({{1, QStringLiteral("Total")}, {2, n(qtyTotal)}, {4, n(amountTotal + expenses)}, {5, n(soldTotal)},
                {6, n(salesTotal)}, {7, n(profitTotal)}, {8, n(netTotal)}, {10, n(stockTotal)},
                {12, n(customerReturnedTotal)}, {13, QString::number(returnedTotal, 'g', 15)}},
               QStringLiteral("T"));
    // Sales less customer returns, minus expenses and the full purchase amounts: 24 - (5 + 50)
    // gives -31. Unsold stock is not counted, so this differs from the Profit column's total.
    out << empty
        << row({{1, QStringLiteral("Profit & Loss ")}, {2, n(salesTotal - (expenses + purchaseTotal))}}, QStringLiteral("T"));
    return out;
}

} // namespace CostCentres
