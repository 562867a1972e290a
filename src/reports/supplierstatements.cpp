/*
 * Prints and exports either one supplier's account for a period, with a running balance, or a list
 * of all suppliers with their balances and uncleared cheques. Figures that the listed rows do not
 * carry are read first by readFigures() into opening_, shown_ and pending_, and describe() builds
 * its columns from them. That order matters: report() and exportSheet() both read the figures
 * before they hand over to the base class. Balances are credit minus debit throughout.
 */
#include "supplierstatements.h"

#include "connection.h"
#include "dataset.h"
#include "fieldtype.h"
#include "format.h"
#include "filter.h"
#include "latin1.h"
#include "ruleutil.h"

#include <algorithm>

namespace {

const QString Money = s("##,###,###.##");

// SUM over no rows gives NULL, which has to count as zero in the balances.
double num(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

SupplierStatements::SupplierStatements(Connection& business) : ReportMenu(business) {}

// The id as second sort key keeps suppliers of the same name in a fixed order.
QList<std::pair<qint64, QString>> SupplierStatements::suppliers()
{
    QList<std::pair<qint64, QString>> out;
    for (const QVariantList& v :
         RuleUtil::allRows(connection(), s("SELECT {Suplier_id}, {Suplier_name} FROM {Supliers} ORDER BY {Suplier_name}, {Suplier_id}"), {}, 2))
        out.append({v[0].toLongLong(), v[1].toString()});
    return out;
}

SupplierStatements::Supplier SupplierStatements::supplierRow()
{
    const auto row = RuleUtil::firstRow(
        connection(), s("SELECT {Suplier_name}, {currencyname} FROM {Supliers} WHERE {Suplier_id} = ?"), {supplier_}, 2);
    // A supplier no longer on file gives empty texts instead of an error.
    return row ? Supplier{(*row)[0].toString(), (*row)[1].toString()} : Supplier{};
}

// Everything up to the start of the period: the supplier's starting balance plus the transactions
// dated strictly before it. With `foreign`, all four columns switch to the foreign currency
// together, so the two currencies are not mixed in one figure.
double SupplierStatements::openingBalance(const ReportPeriod& period, bool foreign)
{
    Connection& c = connection();
    const QString dr = foreign ? s("ForgenDr") : s("DR");
    const QString cr = foreign ? s("ForgenCr") : s("CR");
    const QString startDr = foreign ? s("Start_balance_Forgendr") : s("Start_balance_dr");
    const QString startCr = foreign ? s("Start_balance_ForgenCr") : s("Start_balance_cr");
    const auto before = RuleUtil::firstRow(
        c, s("SELECT SUM({%1}), SUM({%2}) FROM {Purchase_Transection} WHERE {Suplier_id} = ? AND {Date} < ?").arg(dr, cr),
        {supplier_, c.dialect().toDatabase(FieldType::DateTime, period.start())}, 2);
    const auto start = RuleUtil::firstRow(
        c, s("SELECT {%1}, {%2} FROM {Supliers} WHERE {Suplier_id} = ?").arg(startDr, startCr), {supplier_}, 2);
    const double sumDr = before ? num((*before)[0]) : 0, sumCr = before ? num((*before)[1]) : 0;
    const double openDr = start ? num((*start)[0]) : 0, openCr = start ? num((*start)[1]) : 0;
    // Positive when credits outweigh debits: earlier credits 500 and debits 200 on starting
    // balances of 100 credit and 50 debit give 600 - 250 = 350.
    return (sumCr + openCr) - (sumDr + openDr);
}

void SupplierStatements::readFigures(const ReportRequest& request)
{
    if (request.kind == AllSuppliers) {
        // Filled on the side and moved in at the end, so a failed query keeps the former sums and
        // a successful one drops suppliers who have no open cheques left. A cheque whose Save1 is
        // NULL counts as open.
        QHash<qint64, double> pending;
        // Cheques paid to suppliers and not cleared yet, one sum per supplier.
        for (const QVariantList& v : RuleUtil::allRows(
                 connection(),
                 s("SELECT {cutsupid}, SUM({AmountPaid}) FROM {CheckTranDetails} WHERE {AmountPaid} IS NOT NULL"
                   " AND COALESCE({Save1}, 0) <> 1 AND {cutsup} = 'Sup' GROUP BY {cutsupid}"),
                 {}, 2))
            pending.insert(v[0].toLongLong(), num(v[1]));
        *pending_ = std::move(pending);
        return;
    }
    // An id of 0 means none chosen. The check sits below the list of all suppliers, which needs no
    // choice, and comes before any query for the single statement.
    if (!supplier_)
        throw DbError(s("Choose the supplier first."), DbFailure::Missing);
    shown_ = supplierRow();
    opening_ = openingBalance(request.period, request.option(Foreign));
}

ReportDescription SupplierStatements::describe(const ReportRequest& request)
{
    if (request.kind == AllSuppliers) {
        // The lambdas hold a copy of the pointer, not of the map, so they see the sums that are in
        // it when a row is rendered. A supplier without an entry reads as 0.
        const auto pending = pending_;
        const ReportValue cheques = [pending](const RenderContext& ctx) {
            return pending->value(ctx.field(s("Suplier_id")).toLongLong());
        };
        // A net balance of 1200 with 300 in open cheques shows 1500.
        const ReportValue total = [pending](const RenderContext& ctx) {
            return num(ctx.field(s("netbalance"))) + pending->value(ctx.field(s("Suplier_id")).toLongLong());
        };
        const QString mask = s("##,###,###");
        // Unless zero balances are asked for, suppliers from -0.99 to 0.99 are left out, both ends
        // included: 0.50 is hidden, 1.00 is listed. The test looks at netbalance alone, not at the
        // cheques.
        return {.title = s("Suppliers Transaction Total"),
                .columns = {{s("Id"), s("Suplier_id"), {}, false, 14},
                            {s("Suppliers"), s("Suplier_name")},
                            {s("Opening Dr"), s("Start_balance_dr"), mask, true, 24},
                            {s("Opening Cr"), s("Start_balance_cr"), mask, true, 24},
                            {s("Dr"), s("dr"), mask, true, 24},
                            {s("Cr"), s("cr"), mask, true, 24},
                            {s("Balance"), s("netbalance"), mask, true, 24},
                            {s("Cheque"), s("PendingChequ"), mask, true, 24, cheques},
                            {s("Total Balance"), s("TotalBalance"), mask, true, 26, total}},
                .lineNumbers = false,
                .landscape = true,
                .periodShown = false,
                .rows = {.table = s("Supliers"),
                         .filter = request.option(ShowZero) ? QString()
                                                            : s("[netbalance] > 0.99 or [netbalance] < -0.99"),
                         .order = s("Suplier_id")},
                .sheet = s("Suppliers"),
                .fileName = s("Suppliers Transaction Total")};
    }
    const bool foreign = request.option(Foreign);
    const QString dr = foreign ? s("ForgenDr") : s("DR");
    const QString cr = foreign ? s("ForgenCr") : s("CR");
    // Copied, so that a report already built keeps its opening figure when the next one is read.
    const double opening = opening_;
    // Sums up to the current row on top of the opening: from 350, a credit of 100 shows 450 and a
    // debit of 40 after it shows 410. The balance therefore depends on the rows coming in date
    // order.
    const ReportValue running = [opening, dr, cr](const RenderContext& ctx) {
        return opening + ctx.sum(cr) - ctx.sum(dr);
    };
    QString label = s("Supplier: ") + shown_.name;
    if (foreign)
        label += s("   Currency: ") + shown_.currency;
    // This is the balance at the start of the period; the one at its end stands in the summary
    // that addFinalBalance() completes.
    label += s("   Balance: ") + formatNumber(opening, Money);
    return {.title = s("Supplier Transaction"),
            .kindLabel = label,
            .columns = {{s("Date"), s("Date"), s("dd/mm/yyyy"), false, 24},
                        {s("Description"), s("Description")},
                        {s("Ref No"), s("Refno"), {}, false, 22},
                        {s("Debit"), dr, Money, true, 28},
                        {s("Crited"), cr, Money, true, 28},
                        {s("Balance"), {}, s("#.##"), false, 30, running}},
            .lineNumbers = false,
            .rows = {.table = s("Purchase_Transection"),
                     .filter = s("[Suplier_id] = %1 and ").arg(supplier_) + request.period.filter(s("Date")),
                     .order = s("Date")},
            .sheet = s("Statement"),
            .fileName = foreign ? s("Supplier Accounts Statment (Forgent Currency)") : s("Supplier Transaction")};
}

Report SupplierStatements::report(const ReportRequest& request)
{
    readFigures(request);
    Report r = ReportMenu::report(request);
    // Only the single statement has a running balance to close.
    if (request.kind == BySupplier)
        addFinalBalance(r);
    return r;
}

// Works on the finished layout: copies the running balance item of the detail band into the
// summary band, level with the first column total. Column, width and value stay those of the
// original.
void SupplierStatements::addFinalBalance(Report& r)
{
    // The balance column is the rightmost; under "Total" it reads the
    // report's sums, which is the balance after the last row.
    const ReportItem* balance = nullptr;
    for (const ReportItem& item : r.detail.items)
        if (item.kind == ReportItem::Kind::Text && item.value && (!balance || item.rect.left() > balance->rect.left()))
            balance = &item;
    const auto sum = std::find_if(r.summary.items.begin(), r.summary.items.end(),
                                  [](const ReportItem& item) { return !item.sumField.isEmpty(); });
    // Without a value column or a summed column there is nothing to copy or to line up with, and
    // the report stays as it was.
    if (!balance || sum == r.summary.items.end())
        return;
    // A copy, because the original must go on printing in the detail rows. The whole style is
    // taken from the total first and the mask put back afterwards; the other way round the balance
    // would lose its own number format.
    ReportItem total = *balance;
    total.rect.moveTop(sum->rect.top());
    total.style = sum->style;
    total.style.mask = balance->style.mask;
    r.summary.items.push_back(total);
}

bool SupplierStatements::exportSheet(const ReportRequest& request, const QString& path)
{
    // Fills the same members as report() does, but the closing balance is not added here, as it
    // belongs to the printed layout.
    readFigures(request);
    return ReportMenu::exportSheet(request, path);
}
