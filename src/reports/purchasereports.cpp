/*
 * Turns a purchase menu's request into a ReportDescription: which table to read, its filter and
 * order, the columns, the groupings and the captions. Three menus do so for purchased lines,
 * returned lines and whole invoices, and none of them reads the report's rows itself. A kind and
 * its options choose the layout, while a supplier, category, manufacturer or item comes from the
 * current row of its shared list, so that row has to be in place before describe is called.
 * Filters are joined as text with allOf, and the sort order has to keep each group's rows
 * together.
 */
#include "purchasereports.h"

#include "datamodule.h"
#include "dataset.h"
#include "format.h"
#include "latin1.h"
#include "linereports.h"
#include "reportpick.h"
#include "ruleutil.h"
#include "session.h"

namespace {

// Masks quantities and percentages as well as money.
const QString Amount = s("#.##");

// Captions and field names are plain char literals that s() turns into QStrings here. Leave summed
// on for quantities and amounts; pass false for a unit price or a percentage, whose total would
// mean nothing.
ReportColumn number(const char* caption, const char* field, bool summed = true, double width = 18)
{
    return {s(caption), s(field), Amount, summed, width};
}

// The priced columns print only for a user who may see purchase prices.
void dropPrices(std::vector<ReportColumn>& columns)
{
    if (Session::hasRight(s("pprice")))
        return;
    std::erase_if(columns, [](const ReportColumn& c) {
        return c.field == s("Unit_Prince") || c.field == s("T_Prince") || c.field == s("Net_Amount");
    });
}

// Every invoice's lines under a heading with its number and date.
ReportGrouping byInvoice()
{
    // Both values go into one arg call, which fills %1 and %2 in a single pass, so a percent sign
    // in the first value is not taken for a place marker. The grouping is on Purchase_Main_ID, so
    // the sort order must keep an invoice's lines together.
    return {.field = s("Purchase_Main_ID"), .heading = [](const RenderContext& ctx) {
                return QVariant(s("Invoice # %1   Date %2")
                                    .arg(ctx.field(s("Purchase_Main_ID")).toString(),
                                         formatValue(ctx.field(s("date")), s("dd/mm/yyyy"))));
            }};
}

} // namespace

// ------------------------------------------------------------ purchase reports

PurchaseReports::PurchaseReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription PurchaseReports::describe(const ReportRequest& request)
{
    const QString period = request.period.filter(s("date"));
    const QString table = request.option(TaxFree) ? s("Purchase_DetialNT") : s("Purchase_Detial");
    ReportDescription d{.title = s("Purchase Report"), .landscape = true, .sheet = s("Purchase")};
    switch (request.kind) {
    case ByDate:
    case BySupplier:
    case ByCategory: {
        // The last column has a function in place of a stored value: a net of 100 and a tax of 15
        // print as 115.
        d.columns = {{s("Code"), s("barcode"), {}, false, 26},
                     {s("Item Name"), s("Sub_Catagory_Name")},
                     number("Qty", "Qty", true, 14),
                     number("F-Qty", "freeqty", true, 14),
                     number("Price", "Unit_Prince", false),
                     number("Amount", "T_Prince"),
                     number("Disc %", "disc%", false, 14),
                     number("Disc Amount", "discountamount", true, 22),
                     number("Net", "Net_Amount"),
                     number("VAT", "SalesTax"),
                     {s("With VAT"), s("WVAT"), Amount, true, 20, [](const RenderContext& ctx) {
                          return QVariant(RuleUtil::num(ctx.field(s("Net_Amount")))
                                          + RuleUtil::num(ctx.field(s("SalesTax"))));
                      }}};
        dropPrices(d.columns);
        // The period alone is the filter by date; the two other kinds replace this filter, so they
        // pass the period to allOf again.
        d.rows = {.table = table, .filter = period};
        const ReportGrouping bySupplier = groupedBy(s("Suplier_ID"), s("Suplier_Name"));
        if (request.kind == ByDate) {
            d.kindLabel = s("All Supliers");
            // Supplier, then invoice, then line number: the leading fields match the two
            // groupings, outer first, so neither group is split by the sort.
            d.rows.order = s("Suplier_ID;Purchase_Main_ID;Lineno");
            d.groups = {bySupplier, byInvoice()};
        } else if (request.kind == BySupplier) {
            d.kindLabel = pickedName(dm_, ReportPick::Party);
            d.rows.filter = allOf({period, pickFilter(dm_, ReportPick::Party, s("Suplier_ID"))});
            // With one supplier picked the outer group is a single one, so the order can leave
            // Suplier_ID out.
            d.rows.order = s("Purchase_Main_ID;Lineno");
            d.groups = {bySupplier, byInvoice()};
        } else {
            d.kindLabel = s("By Catagory");
            d.rows.filter = allOf({pickFilter(dm_, ReportPick::Category, s("Main_Catagory_id")), period});
            // The name comes first so that categories are sorted by name; the id after it keeps
            // two categories of the same name apart, as the grouping is on the id.
            d.rows.order = s("Main_Catagory_Name;Main_Catagory_id;Purchase_Main_ID;Lineno");
            d.groups = {groupedBy(s("Main_Catagory_id"), s("Main_Catagory_Name")), byInvoice()};
        }
        break;
    }
    case CategoryTotal:
        d.title = s("Purchae Report -Catagory Total");
        d.columns = {{s("Code"), s("barcode"), {}, false, 26},
                     {s("Item Name"), s("Sub_Catagory_Name")},
                     {s("Date"), s("date"), s("dd/mm/yyyy"), false, 22},
                     number("Qty", "Qty", true, 16),
                     number("F-Qty", "freeqty", true, 16),
                     number("Price", "Unit_Prince", false, 20),
                     number("Amount", "T_Prince", true, 22)};
        d.rows = {.table = s("Purchase_Detial"), .filter = period,
                  .order = s("Main_Catagory_id;menufacturer_id;date;Lineno")};
        // Categories are the outer groups and manufacturers the inner ones, as in the sort order;
        // only the category grouping brings a footing line.
        d.groups = {categoryTotals(), groupedBy(s("menufacturer_id"), s("menufacturer_name"))};
        d.totalCaption = s("Grand Total");
        d.landscape = false;
        break;
    case ByManufacturer:
    case OfManufacturer:
    // An unlisted kind also lands here and prints as the list of all manufacturers.
    default:
        d.columns = {{s("Date"), s("date"), s("dd/mm/yyyy"), false, 20},
                     {s("Ref #"), s("Purchase_Main_ID"), {}, false, 14},
                     {s("Suplier"), s("Suplier_Name"), {}, false, 34},
                     {s("Code"), s("barcode"), {}, false, 24},
                     {s("Item Name"), s("Sub_Catagory_Name")},
                     number("Qty", "Qty", true, 14),
                     number("F-Qty", "freeqty", true, 14),
                     number("Price", "Unit_Prince", false),
                     number("Amount", "T_Prince"),
                     number("Desc %", "disc%", false, 14),
                     number("Disc Amount", "discountamount", true, 22),
                     number("Net", "Net_Amount")};
        d.rows = {.table = s("Purchase_Detial"), .filter = period, .order = s("menufacturer_id;date;Lineno")};
        d.groups = {groupedBy(s("menufacturer_id"), s("menufacturer_name"))};
        if (request.kind == OfManufacturer) {
            d.kindLabel = pickedName(dm_, ReportPick::Manufacturer);
            QString filter = allOf({pickFilter(dm_, ReportPick::Manufacturer, s("menufacturer_id")), period});
            if (request.option(ItemOnly)) {
                // The picked item by its item number, as the lines carry it.
                const QVariant item = RuleUtil::currentValue(*dm_.dataset(pickSource(ReportPick::Item).list),
                                                             s("Sub_Catagory_id"));
                // An item numbered 42 gives "[Sub_Catagory_id] = 42". Without a value the text
                // ends in "= null": an empty condition would be dropped by allOf and let all of
                // the manufacturer's lines through.
                filter = allOf({s("[Sub_Catagory_id] = %1").arg(item.isNull() ? s("null") : QString::number(item.toLongLong())),
                                filter});
            }
            d.rows.filter = filter;
        } else {
            d.kindLabel = s("All");
        }
        break;
    }
    return d;
}

// ------------------------------------------------------------ purchase returns

PurchaseReturnReports::PurchaseReturnReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription PurchaseReturnReports::describe(const ReportRequest& request)
{
    // Describes the list of all returns first; the supplier kind then changes only the label and
    // the filter. T_Prince is the one summed column.
    ReportDescription d{.title = s("Purchase Return Report"),
                        .kindLabel = s("All"),
                        .columns = {{s("Date"), s("date"), s("dd/mm/yyyy"), false, 22},
                                    {s("Ref #"), s("Purchase_Main_Return_ID"), {}, false, 16},
                                    {s("Item code"), s("barcode"), {}, false, 26},
                                    {s("Item Name"), s("Sub_Catagory_Name")},
                                    number("Qty", "Qty", false, 16),
                                    number("Price", "Unit_Prince", false, 20),
                                    number("Amount", "T_Prince", true, 22)},
                        .rows = {.table = s("Purchase_Detial_Return"),
                                 .filter = request.period.filter(s("date")),
                                 .order = s("date;Lineno")},
                        .sheet = s("Purchase Return")};
    if (request.kind == BySupplier) {
        d.kindLabel = pickedName(dm_, ReportPick::Party);
        // allOf reads the period filter set above before the assignment replaces it, so both
        // conditions hold.
        d.rows.filter = allOf({d.rows.filter, pickFilter(dm_, ReportPick::Party, s("Suplier_ID"))});
    }
    return d;
}

// ------------------------------------------------------------ purchase invoices

PurchaseInvoiceReports::PurchaseInvoiceReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription PurchaseInvoiceReports::describe(const ReportRequest& request)
{
    // Both books are read with the same columns, filter field and order, so a field named here
    // must exist in Purchase_Main and in Purchase_MainNT alike.
    ReportDescription d{.title = s("Purchase Invoice Report"),
                        .kindLabel = s("All"),
                        .columns = {{s("Ref #"), s("Purchase_Main_Id"), {}, false, 14},
                                    {s("Date"), s("Date"), s("dd/mm/yyyy"), false, 20},
                                    {s("Inv #"), s("invoiceno"), {}, false, 16},
                                    {s("Supplier"), s("Suplier_Name")},
                                    {s("Acc #"), s("AccNo"), {}, false, 16},
                                    number("Total", "Total_Amount", true, 20),
                                    number("Disc", "discount", true, 16),
                                    number("VAT", "salestax", true, 18),
                                    number("Net Am.", "Net_Amount", true, 20),
                                    number("Paid", "paid", true, 20),
                                    number("Outstanding", "outstanding", true, 22)},
                        .lineNumbers = false,
                        .landscape = true,
                        .rows = {.table = request.option(TaxFree) ? s("Purchase_MainNT") : s("Purchase_Main"),
                                 .filter = request.period.filter(s("Date")),
                                 .order = s("Date;Purchase_Main_Id")},
                        .sheet = s("Purchase Invoices")};
    if (request.kind == BySupplier) {
        // The supplier's invoices by his ledger account, as the invoices carry it.
        const QVariant account = RuleUtil::currentValue(*dm_.dataset(pickSource(ReportPick::Party).list), s("AccNo"));
        d.kindLabel = pickedName(dm_, ReportPick::Party);
        // As with the item above, a missing account is written as null so that the condition is
        // not lost and the supplier's list does not become everyone's. Account 1200 gives "[AccNo]
        // = 1200".
        d.rows.filter = allOf({s("[AccNo] = %1").arg(account.isNull() ? s("null") : QString::number(account.toLongLong())),
                               d.rows.filter});
    }
    return d;
}
