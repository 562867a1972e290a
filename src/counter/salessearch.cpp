/*
 * Each search turns its input into a condition and hands it to show(), which puts it on the shared
 * invoice dataset and sees that invoices and details are open; totals() then sums the rows the
 * dataset lists. No filter or result is kept in this class.
 */
#include "salessearch.h"

#include "datamodule.h"
#include "dataset.h"
#include "filter.h"
#include "ruleutil.h"

SalesSearch::SalesSearch(DataModule& dm) : dm_(dm) {}

Dataset& SalesSearch::invoices() { return dm_.Sales_Main; }

void SalesSearch::show(const QString& filter)
{
    Dataset& h = invoices();
    h.setFilter(filter);
    h.setFiltered(!filter.isEmpty());
    if (!h.isActive())
        h.open();
    if (!dm_.Sales_Details.isActive())
        dm_.Sales_Details.open();
}

// From 1 May to 31 May becomes Date >= 1 May and Date < 1 June, so an invoice stamped 23:59 on the
// 31st is listed.
void SalesSearch::period(const QDate& from, const QDate& to)
{
    // Dates compare as dates; the To day counts to its end.
    show(QStringLiteral("Date >= %1 and Date < %2").arg(FilterText::date(from), FilterText::date(to.addDays(1))));
}

void SalesSearch::all()
{
    show(QString());
    invoices().last();
}

void SalesSearch::number(const QString& typed)
{
    bool whole = false;
    // Surrounding blanks are trimmed, so " 12 " finds 12; "12a", "1.5" and empty text leave whole
    // false.
    const qint64 n = typed.trimmed().toLongLong(&whole);
    show(whole ? QStringLiteral("Sales_Main_Id = %1").arg(n) : QStringLiteral("Sales_Main_Id is null"));
}

void SalesSearch::description(const QString& typed)
{
    show(typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("Descripton"), typed));
}

void SalesSearch::customer(const QString& typed)
{
    show(typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("Costumer_Name"), typed));
}

SalesSearch::Totals SalesSearch::totals()
{
    Totals t;
    Dataset& h = invoices();
    if (!h.isActive())
        return t;
    for (int row = 0; row < h.recordCount(); ++row) {
        t.total += RuleUtil::num(h.valueAt(row, QStringLiteral("Total_Amount")));
        t.paid += RuleUtil::num(h.valueAt(row, QStringLiteral("Paid")));
        t.balance += RuleUtil::num(h.valueAt(row, QStringLiteral("outstanding")));
    }
    return t;
}
