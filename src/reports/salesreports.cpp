/*
 * Builds the reports of sold lines: which table and rows are read, which columns print, how rows
 * are grouped, and what totals follow. describe() combines the request's period, kind and options
 * with the current rows of the shared lists into one description, and passes its columns through
 * dropHidden(). report() lets the base class make the report and then extends the summary of the
 * two manufacturer kinds. Columns are recognised by their field key, so the keys tie together the
 * column builders, the rights check and the profit sum in the summary.
 */
#include "salesreports.h"

#include "connection.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "latin1.h"
#include "linereports.h"
#include "reportpick.h"
#include "ruleutil.h"
#include "session.h"

namespace {

const QString Money = s("0.00");
const QString Quantity = s("#.##");
const QString Day = s("dd/mm/yyyy");

using RuleUtil::num;

// A price with the line's VAT added.
double withVat(const RenderContext& ctx, const char* price)
{
    // VAT is held as a percentage: a price of 200 with VAT 5 gives 200 * (1 + 5 / 100) = 210.
    return num(ctx.field(s(price))) * (1 + num(ctx.field(s("VAT"))) / 100);
}

// The line's amount less its cost.
QVariant lineProfit(const RenderContext& ctx)
{
    // T_Prince is the amount of the whole line while p_price is the cost of one unit, so only the
    // cost is multiplied. A line of 50 with 5 pieces costing 8 leaves 50 - 40 = 10.
    return num(ctx.field(s("T_Prince"))) - num(ctx.field(s("p_price"))) * num(ctx.field(s("Qty")));
}

// The caption varies with the layout, but the key stays p_price, which is what dropHidden() looks
// for.
ReportColumn cost(const char* caption)
{
    return {s(caption), s("p_price"), Money, false, 20};
}

// The value is worked out by lineProfit. The key must stay "Profit": dropHidden() matches it and
// report() sums by it.
ReportColumn profit()
{
    return {s("Profit"), s("Profit"), Money, true, 20, lineProfit};
}

// Cost columns print only for a user who may see purchase prices, profit
// columns only for one who may see profits.
void dropHidden(std::vector<ReportColumn>& columns)
{
    const bool costs = Session::hasRight(s("pprice"));
    const bool profits = Session::hasRight(s("profit"));
    // Matching goes by key and not by caption, so "Cost", "P Price" and "Cost Price" all go under
    // one right. A new cost or profit column with another key would print for everybody until its
    // key is added here.
    std::erase_if(columns, [&](const ReportColumn& c) {
        if (c.field == s("p_price") || c.field == s("PurVat"))
            return !costs;
        if (c.field == s("Profit") || c.field == s("Profit2"))
            return !profits;
        return false;
    });
}

// The sales lines with their prices and costs with VAT.
std::vector<ReportColumn> salesLines()
{
    // The keys SalesVat, Total_Amount, PurVat and Profit2 belong to columns whose values are
    // computed by the function beside them. PurVat and Profit2 are also the keys by which
    // dropHidden() removes the cost and profit with VAT.
    return {{s("Date"), s("date"), Day, false, 20},
            {s("Barcode"), s("barcode"), {}, false, 26},
            {s("Item Name"), s("Sub_Catagory_Name")},
            {s("Qty"), s("Qty"), Money, true, 16},
            {s("Sales Price"), s("SalesVat"), Money, false, 22,
             [](const RenderContext& c) { return QVariant(withVat(c, "Unit_Prince")); }},
            {s("Total "), s("Total_Amount"), Money, true, 24,
             [](const RenderContext& c) { return QVariant(withVat(c, "Unit_Prince") * num(c.field(s("Qty")))); }},
            {s("Cost Price"), s("PurVat"), Money, false, 22,
             [](const RenderContext& c) { return QVariant(withVat(c, "p_price")); }},
            // Profit with VAT on both sides, as the prices print.
            {s("Profit"), s("Profit2"), Money, true, 22,
             [](const RenderContext& c) {
                 // Sold at 100, cost 60, VAT 5 and 3 pieces: (105 - 63) * 3 = 126. lineProfit()
                 // adds no VAT, so with a line amount of 300 it would give 300 - 180 = 120 for the
                 // same sale.
                 return QVariant((withVat(c, "Unit_Prince") - withVat(c, "p_price")) * num(c.field(s("Qty"))));
             }},
            {s("Inv #"), s("Sales_Main_Id"), {}, false, 16}};
}

std::vector<ReportColumn> categoryLines()
{
    // Price, amount and cost print as they are stored, without the VAT that salesLines() adds, and
    // profit() is reckoned on the same footing.
    return {{s("Date"), s("date"), Day, false, 20},
            {s("Ref #"), s("Sales_Main_Id"), {}, false, 14},
            {s("Item code"), s("barcode"), {}, false, 24},
            {s("Item Name"), s("Sub_Catagory_Name")},
            {s("Customer"), s("Costumer_Name"), {}, false, 36},
            {s("Qty"), s("Qty"), Quantity, true, 14},
            {s("Price"), s("Unit_Prince"), Money, false, 18},
            {s("Amount"), s("T_Prince"), Money, true, 22},
            cost("P Price"),
            profit()};
}

std::vector<ReportColumn> categoryTotalLines()
{
    return {{s("Code"), s("barcode"), {}, false, 26},
            {s("Item Name"), s("Sub_Catagory_Name")},
            {s("F-Qty"), s("freeqty"), Quantity, true, 16},
            {s("Qty"), s("Qty"), Quantity, true, 16},
            {s("Amount"), s("T_Prince"), Money, true, 22},
            cost("Cost"),
            profit()};
}

std::vector<ReportColumn> manufacturerLines()
{
    return {{s("Date"), s("date"), Day, false, 20},
            {s("Item code"), s("barcode"), {}, false, 24},
            {s("Item Name"), s("Sub_Catagory_Name")},
            {s("Qty"), s("Qty"), Quantity, true, 14},
            {s("F-Qty"), s("freeqty"), Quantity, true, 14},
            {s("Price"), s("Unit_Prince"), Money, false, 18},
            {s("Amount"), s("T_Prince"), Money, true, 22},
            cost("P Price"),
            profit(),
            {s("Category"), s("Main_Catagory_Name"), {}, false, 34}};
}

// The summary's lines under the manufacturer layout's totals: a caption
// and its amount each.
void addSummaryLines(Report& r, const std::vector<std::pair<QString, ReportValue>>& lines)
{
    // Captions start 110 mm from the right edge and end where the amounts begin, at 50 mm; the
    // amounts end 1.5 mm short of the edge. Lines go below whatever the summary already holds, and
    // its height grows with them: three lines add 1 + 3 * 5.5 + 1 = 18.5 mm.
    const double W = r.pageSizeMm().width();
    const double h = 5.5;
    double y = r.summary.height + 1;
    for (const auto& [caption, value] : lines) {
        r.summary.items.push_back(rpt::text({W - 110, y, 60, h}, caption, {.size = 9, .bold = true}));
        r.summary.items.push_back(rpt::expr({W - 50, y, 48.5, h}, value, {.size = 9, .bold = true, .align = Qt::AlignRight, .mask = Money}));
        y += h;
    }
    r.summary.height = y + 1;
}

ReportValue fixed(double v)
{
    // The number is captured by value, because the report keeps this function after the caller's
    // PeriodTotals is gone.
    return [v](const RenderContext&) { return QVariant(v); };
}

} // namespace

SalesReports::SalesReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription SalesReports::describe(const ReportRequest& request)
{
    const QString period = request.period.filter(s("date"));
    // TaxFree changes the table only where chosenBook is used: the export and the kinds by date,
    // customer and item. The category and manufacturer layouts read `taxed` whatever the option
    // says.
    const QString chosenBook = request.option(TaxFree) ? s("Sales_DetialNT") : s("Sales_Detial");
    const QString taxed = s("Sales_Detial");
    ReportDescription d{.title = s("Sales Report"), .landscape = true, .sheet = s("Sales")};

    if (request.output == ReportRequest::Output::Workbook) {
        // "Export": every sales line of the period, whatever the kind.
        d.title = s("VelmoraSoft");
        d.columns = salesLines();
        d.rows = {.table = chosenBook, .filter = period, .order = s("date;Sales_id")};
        d.fileName = s("SalesTmp");
        // The export returns before the common call at the end of the method, so hidden columns
        // have to be dropped here as well.
        dropHidden(d.columns);
        return d;
    }

    // The default label shares the first branch, so a kind outside the enum prints every line of
    // the period, as ByDate does.
    switch (request.kind) {
    case ByDate:
    case ByCustomer:
    case ByItem:
    default:
        d.columns = salesLines();
        // Keeps each customer's lines together, by date within the customer. The customer and item
        // kinds replace this order below, since they print a single customer or item.
        d.rows = {.table = chosenBook, .filter = period, .order = s("Costumer_Id;date;Sales_id")};
        if (request.kind == ByCustomer) {
            const bool cash = request.option(CashCustomer);
            // Cash sales carry no customer: 0 whoever is picked.
            const QString customer = cash ? s("[Costumer_Id] = 0") : pickFilter(dm_, ReportPick::Party, s("Costumer_Id"));
            // The picked category narrows the lines only when its option is on; otherwise an empty
            // part goes to allOf().
            const QString category =
                request.option(IncludeCategory) ? pickFilter(dm_, ReportPick::Category, s("Main_Catagory_id")) : QString();
            d.kindLabel = cash ? s("Cash Customer") : pickedName(dm_, ReportPick::Party);
            d.rows.filter = allOf({category, period, customer});
            d.rows.order = s("date;Sales_id");
        } else if (request.kind == ByItem) {
            const QString code = pickedKey(dm_, ReportPick::Item).toString();
            // Code 123 with the name Tea is labelled "Item Code:123: Tea".
            d.kindLabel = s("Item Code:") + code + s(": ") + pickedName(dm_, ReportPick::Item);
            d.rows.filter = allOf({pickFilter(dm_, ReportPick::Item, s("barcode")), period});
            d.rows.order = s("date;Sales_id");
        } else {
            d.kindLabel = s("All");
        }
        break;
    case ByCategory:
        d.title = s("Sales Report By Catagory");
        d.columns = categoryLines();
        d.rows = {.table = taxed,
                  .filter = allOf({pickFilter(dm_, ReportPick::Category, s("Main_Catagory_id")),
                                   request.option(IncludeCustomer) ? pickFilter(dm_, ReportPick::Party, s("Costumer_Id"))
                                                                   : QString(),
                                   period}),
                  .order = s("Main_Catagory_id;date;Sales_id")};
        // A group is a run of rows with the same key, so the order above must begin with
        // Main_Catagory_id. Sorted by date first, one category would break into many groups.
        d.groups = {groupedBy(s("Main_Catagory_id"), s("Main_Catagory_Name"))};
        break;
    case CategoryTotal: {
        d.title = s("Sales Report By Catagory Total");
        d.landscape = false;
        d.columns = categoryTotalLines();
        d.rows = {.table = taxed, .filter = period, .order = s("Main_Catagory_id;Costumer_Id;date;Sales_id")};
        // The inner group, customers within a category. The order above lists the category and
        // then the customer to match the nesting of d.groups, and the two must change together.
        ReportGrouping byCustomer{.field = s("Costumer_Id"), .footing = rpt::value(s("Costumer_Name"))};
        d.groups = {categoryTotals(), byCustomer};
        d.totalCaption = s("Grand Total");
        break;
    }
    case ByManufacturer:
    case OfManufacturer: {
        d.title = s("Sale Report by Manufactrer");
        const QString branch = pickedName(dm_, ReportPick::Branch);
        // The branch only adds to the title; no row filter is made from it.
        if (!branch.isEmpty())
            d.title += s(" - ") + branch;
        d.columns = manufacturerLines();
        d.rows = {.table = taxed, .filter = period, .order = s("menufacturer_id;date;Sales_id")};
        // Grouping relies on menufacturer_id coming first in the order above. Both manufacturer
        // kinds share this layout and differ in label and filter.
        d.groups = {groupedBy(s("menufacturer_id"), s("menufacturer_name"))};
        if (request.kind == OfManufacturer) {
            d.kindLabel = pickedName(dm_, ReportPick::Manufacturer);
            d.rows.filter = allOf({period, pickFilter(dm_, ReportPick::Manufacturer, s("menufacturer_id"))});
        } else {
            d.kindLabel = s("All");
        }
        break;
    }
    }
    dropHidden(d.columns);
    return d;
}

// Queries the database instead of adding up the printed rows, because discounts and net amounts
// are kept on the invoice header and not on its lines.
SalesReports::PeriodTotals SalesReports::periodTotals(const ReportRequest& request)
{
    Connection& c = connection();
    // Both statements take these bounds in the same order as their placeholders. The start is
    // included and the end is not, so a row dated exactly period.end() is left out.
    const QVariantList bounds{c.dialect().toDatabase(FieldType::DateTime, request.period.start()),
                              c.dialect().toDatabase(FieldType::DateTime, request.period.end())};
    // All totals start at 0 and stay there if a query gives no row.
    PeriodTotals t;
    if (const auto headers = RuleUtil::firstRow(
            c, s("SELECT SUM({discount}), SUM({Net_Amount}) FROM {Sales_Main} WHERE {Date} >= ? AND {Date} < ?"), bounds, 2)) {
        t.discount = num((*headers)[0]);
        t.netAmount = num((*headers)[1]);
    }
    // The option changes only where the profit comes from; discount and net amount are read from
    // Sales_Main either way. The profit summed is the stored field, not the one lineProfit() works
    // out.
    const QString lines = request.option(TaxFree) ? s("Sales_DetialNT") : s("Sales_Detial");
    if (const auto profit = RuleUtil::firstRow(
            c, s("SELECT SUM({profit}) FROM {%1} WHERE {date} >= ? AND {date} < ?").arg(lines), bounds, 1))
        t.profit = num((*profit)[0]);
    return t;
}

Report SalesReports::report(const ReportRequest& request)
{
    Report r = ReportMenu::report(request);
    // A workbook gets no summary lines; they are placed by page position.
    if (request.output == ReportRequest::Output::Workbook)
        return r;
    // This is the right by which dropHidden() keeps the Profit column, so the sum below is asked
    // for only when that column is in the report.
    const bool profits = Session::hasRight(s("profit"));
    if (request.kind == ByManufacturer) {
        const PeriodTotals t = periodTotals(request);
        // Discount and net amount print for every user; the profit line is added only with its
        // right.
        std::vector<std::pair<QString, ReportValue>> lines{{s("Total Discount is :"), fixed(t.discount)},
                                                          {s("Net Amount Is"), fixed(t.netAmount)}};
        if (profits)
            lines.push_back({s("Net Profit:"), fixed(t.profit)});
        addSummaryLines(r, lines);
    } else if (request.kind == OfManufacturer && profits) {
        // This manufacturer's lines alone: the profit column's total.
        addSummaryLines(r, {{s("Net Profit:"), [](const RenderContext& ctx) { return QVariant(ctx.sum(s("Profit"))); }}});
    }
    return r;
}
