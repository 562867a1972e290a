/*
 * Lists the invoices of one sales book under a filter and acts on the row the list stands on.
 * refresh() and search() both go through show(), which keeps the resulting dataset in list_;
 * picked(), openListed() and printInvoices() rely on that pointer and do nothing while it is null,
 * closed or empty. Table, columns and order come from describe() alone, so list and report agree
 * on them.
 */
#include "salessummary.h"

#include "currencies.h"
#include "datamodule.h"
#include "dataset.h"
#include "filter.h"
#include "format.h"
#include "invoiceprint.h"
#include "itemfile.h"
#include "latin1.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <cmath>

namespace {

// Indexed by the Payment enum, so both must keep the same order: Card is 3 and takes the fourth
// caption.
const char* const paymentCaptions[] = {"All", "Zero Balances", "Balances", "Card", "Cash"};

// The six totals are summed in cents, so a long list adds up as its rows.
qint64 cents(const QVariant& v)
{
    // 19.99 * 100 falls just under 1999 in binary floating point; rounding gives 1999 where a cast
    // would cut it to 1998.
    return std::llround(RuleUtil::num(v) * 100);
}

} // namespace

SalesSummary::SalesSummary(DataModule& dm, SalesBook book)
    : ReportMenu(dm.VaredizovADO), dm_(dm), book_(SalesBooks::bookOf(book))
{
}

QString SalesSummary::paymentCaption(int payment)
{
    // The range is checked before the array is read; a number outside All to Cash gives an empty
    // caption.
    return payment >= All && payment <= Cash ? s(paymentCaptions[payment]) : QString();
}

QString SalesSummary::filterFor(int payment, const ReportPeriod& period)
{
    const QString dated = period.filter(s("Date"));
    switch (payment) {
    case ZeroBalances: return s("outstanding = 0 and ") + dated;
    case Balances: return s("outstanding <> 0 and ") + dated;
    case Card: return s("Cash = 2 and ") + dated;
    case Cash: return s("Cash = 0 and ") + dated;
    // All and any unknown number end here, limited by the dates alone.
    default: return dated;
    }
}

ReportDescription SalesSummary::describe(const ReportRequest& request)
{
    const QString amount = s("###,##.00");
    return {.title = s("Sales Invoice Report"),
            .kindLabel = paymentCaption(request.kind),
            .columns = {{s("Ref #"), s("Sales_Main_Id"), {}, false, 14},
                        {s("Date"), s("Date"), s("dd/mm/yyyy"), false, 20},
                        {s("Customer"), s("Costumer_Name"), {}, false, 0},
                        {s("Acc#"), s("AccNo"), {}, false, 14},
                        {s("Qty"), s("TotalQty"), s("#.##"), true, 14},
                        {s("Total"), s("Total_Amount"), amount, true, 22},
                        {s("Disc"), s("totaldiscount"), amount, true, 18},
                        {s("VAT"), s("Salestext"), amount, true, 18},
                        {s("Net Amount"), s("Net_Amount"), amount, true, 22},
                        {s("Paid"), s("Paid"), amount, true, 22},
                        {s("Balance"), s("outstanding"), amount, true, 22}},
            .landscape = true,
            .rows = {.table = book_.header, .filter = filterFor(request.kind, request.period),
                     .order = s("Sales_Main_Id")},
            .sheet = s("SalesSummary"),
            .fileName = s("SalesSummary")};
}

Dataset& SalesSummary::show(const QString& filter)
{
    // An empty request is enough: its filter is replaced on the next line, and table, columns and
    // order are the same for every request.
    ReportDescription d = describe({});
    d.rows.filter = filter;
    list_ = &rows(d);
    return *list_;
}

Dataset& SalesSummary::refresh(const ReportRequest& request)
{
    Dataset& list = show(filterFor(request.kind, request.period));
    // The sums are kept by position: the column order below must match the field order of Totals,
    // from Total_Amount at 0 to outstanding at 5. Rows of 10.10 and 20.20 add up as 1010 + 2020 =
    // 3030 and come out as 30.30.
    qint64 sum[6] = {};
    for (const QVariantList& row : list.storedValues(
             {s("Total_Amount"), s("totaldiscount"), s("Salestext"), s("Net_Amount"), s("Paid"), s("outstanding")}))
        for (int i = 0; i < 6; ++i)
            sum[i] += cents(row.at(i));
    totals_ = {sum[0] / 100.0, sum[1] / 100.0, sum[2] / 100.0, sum[3] / 100.0, sum[4] / 100.0, sum[5] / 100.0};
    return list;
}

QString SalesSummary::searchFilter(Box box, const QString& typed)
{
    if (box == Box::Customer)
        return typed.isEmpty() ? QString() : FilterText::contains(s("Costumer_Name"), typed);
    bool whole = false;
    const qint64 n = typed.trimmed().toLongLong(&whole);
    // Not a number: no invoice carries it (every invoice has its number).
    return whole ? s("Sales_Main_Id = %1").arg(n) : s("Sales_Main_Id is null");
}

Dataset& SalesSummary::search(Box box, const QString& typed)
{
    return show(searchFilter(box, typed));
}

std::optional<Vouchers::PickedInvoice> SalesSummary::picked(Prompter& prompter)
{
    if (!list_ || !list_->isActive() || list_->isEmpty())
        return std::nullopt;
    // The row as it is stored now: a receipt may have been posted against
    // it on another workstation since the list was read.
    if (!list_->refreshCurrentRow())
        return std::nullopt;
    Vouchers::PickedInvoice p;
    p.invoice = list_->field(s("Sales_Main_Id")).asInteger();
    p.account = list_->field(s("AccNo")).asInteger();
    p.outstanding = list_->field(s("outstanding")).asDouble();
    // Compared in whole cents: a remainder of 0.004 rounds to 0 and is refused, while 0.01 or a
    // negative balance such as -5.00 is still picked.
    if (cents(p.outstanding) == 0) {
        prompter.info(s("This is invoice has no outstanding"));
        return std::nullopt;
    }
    return p;
}

DocumentWindow SalesSummary::openListed()
{
    if (!list_ || !list_->isActive() || list_->isEmpty() || !Session::hasRight(s("Sales")))
        return DocumentWindow::None;
    return openSalesInvoice(dm_, list_->field(s("Sales_Main_Id")).value(), book_.taxFree);
}

void SalesSummary::printInvoices(bool all, bool printItemCode, Prompter& prompter)
{
    if (!list_ || !list_->isActive() || list_->isEmpty())
        return;
    // The tax-free flag picks both the header moved here and the print routine called below; the
    // two must belong to the same book.
    Dataset& header = book_.taxFree ? dm_.Sales_MainNT : dm_.Sales_Main;
    QList<qint64> invoices;
    // The invoice numbers are copied out before the header is moved or anything is printed, so the
    // loop below no longer depends on the list.
    if (all) {
        for (const QVariantList& row : list_->storedValues({s("Sales_Main_Id")}))
            invoices << row.at(0).toLongLong();
    } else {
        invoices << list_->field(s("Sales_Main_Id")).asInteger();
    }
    // This test has to stay ahead of showAll() and locate(), which both act on the header.
    if (SalesBooks::editing(header)) {
        // Moving the invoice screen off a half-typed invoice would store it.
        prompter.info(s("Save or cancel the invoice on the sales screen first."));
        return;
    }
    const InvoicePrintOptions options{.printItemCode = printItemCode, .preview = false};
    // The invoice screen prints the invoice its header stands on; it is put
    // back where it was afterwards.
    const QVariant before = header.isActive() ? header.currentKey() : QVariant();
    ItemFilter::showAll(header);
    if (!header.isActive())
        header.open();
    for (qint64 invoice : invoices) {
        // An invoice no longer found, for instance one deleted since the list was read, is skipped
        // and the others still print.
        if (!header.locate(s("Sales_Main_Id"), invoice))
            continue;
        if (book_.taxFree)
            printTaxFreeSalesInvoice(dm_, options, prompter);
        else
            printSalesInvoice(dm_, InvoiceLayout::current(dm_), options, prompter);
    }
    // A null key means the header was closed or had no current key, so there is no place to go
    // back to.
    if (!before.isNull())
        header.locate(s("Sales_Main_Id"), before);
}
