/*
 * Keeps a read-only list of purchase invoices ordered by Purchase_Main_Id. A search turns one
 * box's text into a filter through filterFor and leaves it on the dataset, where a later open
 * finds it and applies it to the fresh read. The current row then leaves either as an id for
 * Document::standOn or as a PickedInvoice built from a refreshed row.
 */
#include "purchaselist.h"

#include "datamodule.h"
#include "document.h"
#include "filter.h"
#include "latin1.h"
#include "purchaseinvoice.h"
#include "ruleutil.h"

PurchaseList::PurchaseList(DataModule& dm) : dm_(dm), list_(&dm.VaredizovADO, s("Purchase_Main"))
{
    list_.setTableName(s("Purchase_Main"));
    list_.setOrder(s("Purchase_Main_Id"));
    list_.setReadOnly(true);
}

void PurchaseList::open()
{
    list_.close();
    list_.setFiltered(!list_.filter().isEmpty());
    list_.open();
}

QString PurchaseList::filterFor(Box box, const QString& typed)
{
    // Tested before trimming, so blanks alone in a number box are not an empty search and list
    // nothing. " 0042 " in the RefNo box gives [Purchase_Main_Id] = 42.
    if (typed.isEmpty())
        return {};
    if (box == Box::Supplier)
        return FilterText::contains(s("Suplier_Name"), typed);
    const char* field = box == Box::RefNo ? "Purchase_Main_Id" : "invoiceno";
    bool whole = false;
    const qint64 n = typed.trimmed().toLongLong(&whole);
    // Not a number: no invoice carries it (every invoice has its number).
    return whole ? QStringLiteral("[%1] = %2").arg(s(field)).arg(n) : s("[Purchase_Main_Id] is null");
}

void PurchaseList::search(Box box, const QString& typed)
{
    const QString filter = filterFor(box, typed);
    list_.setFilter(filter);
    list_.setFiltered(!filter.isEmpty());
    // The filter is already set, so a first search opens straight onto the narrowed rows.
    if (!list_.isActive())
        list_.open();
}

bool PurchaseList::showOnPurchaseScreen()
{
    const QVariant id = RuleUtil::currentValue(list_, s("Purchase_Main_Id"));
    if (id.isNull())
        return false;
    return Document::standOn(PurchaseInvoice::shapeOf(dm_), id.toLongLong());
}

std::optional<Vouchers::PickedInvoice> PurchaseList::picked()
{
    if (!list_.isActive() || list_.isEmpty())
        return std::nullopt;
    // The row as it is stored now: another workstation may have paid or
    // changed it since the list was read.
    if (!list_.refreshCurrentRow())
        return std::nullopt;
    Vouchers::PickedInvoice p;
    p.invoice = list_.field(s("Purchase_Main_Id")).asInteger();
    p.account = list_.field(s("AccNo")).asInteger();
    p.outstanding = list_.field(s("outstanding")).asDouble();
    p.supplierInvoice = list_.field(s("invoiceno")).asString();
    return p;
}
