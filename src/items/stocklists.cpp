/*
 * Prepares two stock lists and lays out their printed reports, one pair of functions for each
 * list. The select function sets up a cursor the caller owns: calculated fields once, then order
 * and filter, then a read. The report function only describes columns over that same cursor, and
 * some of those columns are the calculated fields, so select has to run on it first. Each report
 * keeps a pointer to the cursor, which must therefore outlive the report.
 */
#include "stocklists.h"

#include "connection.h"
#include "dataset.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "listreport.h"
#include "ruleutil.h"

#include <QDateTime>

namespace {

// A plain list: the shop's name and the heading, the columns, no totals.
void list(Report& r, const QString& company, const QString& heading, std::vector<ListReport::Column> cols)
{
    ListReport::titleBand(r, company, heading);
    // The last argument asks for no totals, and the summary is emptied after the table is built,
    // so nothing set there earlier is printed.
    ListReport::table(r, std::move(cols), false);
    r.summary = {};
}

} // namespace

namespace StockLists {

// RequiredQty is worked out for each row from its level and stock: level 10 with 4 in stock gives
// 6, level 10 with 12 gives 0, never a negative number. It plays no part in choosing the rows,
// which rests on the filter alone.
void selectReorder(Dataset& items, std::optional<qint64> category)
{
    // The property marks a cursor already set up, so a later run on it changes only order and
    // filter and does not add the field and its handler again.
    if (!items.property("reorderList").toBool()) {
        items.setProperty("reorderList", true);
        items.setTableName(s("Stock"));
        items.addCalculatedField(s("RequiredQty"), FieldType::Float);
        items.onCalcFields([](Dataset& ds) {
            const double level = ds.field(s("lesqty")).asDouble();
            const double qty = ds.field(s("Qty")).asDouble();
            ds.field(s("RequiredQty")).setValue(qty < level ? level - qty : 0.0);
        });
    }
    items.setOrder(s("Main_Catagory_id"));
    QString filter = s("lesqty > 0 and  LesqtyDef > 0");
    if (category)
        filter += s(" and Main_Catagory_id = %1").arg(*category);
    items.setFilter(filter);
    items.setFiltered(true);
    if (items.isActive())
        items.refresh();
    else
        items.open();
}

Report reorderReport(Dataset& items, const QString& company, const QString& category)
{
    Report r;
    r.title = s("Less Qtuantity ");
    r.data = &items;
    const QString qty = s("#,##0.###");
    list(r, company, r.title,
         {{s("S/No"), 12, ListReport::lineNumber(), {}, {}},
          {s("Barcode"), 32, rpt::value(s("Barcode")), {}, {}},
          {s("Item Name"), 0, rpt::value(s("Arabic_Name")), {}, {}},
          {s("Qty"), 22, rpt::value(s("Qty")), qty, {}},
          {s("Required Qty"), 26, rpt::value(s("RequiredQty")), qty, {}}});
    const double W = r.pageSizeMm().width();
    // This line is added after list(), which sets up the title band. The text covers 15 to 20 mm,
    // so the band is made 21 mm high to hold it; an empty category leaves the space blank.
    r.titleBand.items.push_back(rpt::text({0, 15, W, 5}, category, {.size = 9, .bold = true}));
    r.titleBand.height = 21;
    return r;
}

void selectFastMoving(Dataset& sold, const QDate& from, const QDate& to, Rank rank, const QString& barcodeLike)
{
    Connection& c = *sold.connection();
    const Dialect& d = c.dialect();
    // The period is bound, never pasted into the text, and runs to the end of its last day.
    sold.setQuery(d.expandNames(s("SELECT {barcode}, COUNT({barcode}) AS {Orders}, SUM({Qty}) AS {qty1}, "
                                  "SUM({profit}) AS {profit1} FROM {Sales_Detial} "
                                  "WHERE {date} >= ? AND {date} < ? GROUP BY {barcode}")),
                  {d.toDatabase(FieldType::DateTime, from.startOfDay()),
                   d.toDatabase(FieldType::DateTime, to.addDays(1).startOfDay())});
    // As in selectReorder, the fields and their handler are added only on the first run.
    if (!sold.property("fastMoving").toBool()) {
        sold.setProperty("fastMoving", true);
        sold.addCalculatedField(s("ItemName"), FieldType::Text);
        // The sums as numbers whatever type the engine gives a query's
        // aggregates, for the grid's and the report's number formats.
        for (const char* sum : {"OrdersSold", "QtySold", "ProfitSold"})
            sold.addCalculatedField(QLatin1String(sum), FieldType::Float);
        // The handler keeps a reference to the connection, which must outlive the cursor. A
        // barcode with no item leaves ItemName null, and the row stays listed.
        sold.onCalcFields([&c](Dataset& row) {
            const auto item = RuleUtil::itemByBarcode(c, row.field(s("barcode")).asString(), {s("Arabic_Name")});
            row.field(s("ItemName")).setValue(item ? item->at(0) : QVariant());
            row.field(s("OrdersSold")).setValue(row.field(s("Orders")).value().toDouble());
            row.field(s("QtySold")).setValue(row.field(s("qty1")).value().toDouble());
            row.field(s("ProfitSold")).setValue(row.field(s("profit1")).value().toDouble());
        });
    }
    // The entries stand in the order of Rank, whose value is the index: Rank::Qty is 1 and sorts
    // by "qty1 DESC". A rank cast from a number must lie between 0 and 2.
    const char* order[] = {"Orders DESC", "qty1 DESC", "profit1 DESC"};
    sold.setOrder(QLatin1String(order[int(rank)]));
    sold.setFilter(barcodeLike.isEmpty() ? QString() : FilterText::contains(s("Barcode"), barcodeLike));
    sold.setFiltered(!barcodeLike.isEmpty());
    sold.open();
}

Report fastMovingReport(Dataset& sold, const QString& company)
{
    Report r;
    r.title = s("Fast moving Items");
    r.paper = PaperSize::Custom;
    r.customPaperMm = {210, 270};
    r.data = &sold;
    list(r, company, s("Top Sales "),
         {{s("S/No"), 12, ListReport::lineNumber(), {}, {}},
          {s("Item Code"), 34, rpt::value(s("barcode")), {}, {}},
          {s("Item Name"), 0, rpt::value(s("ItemName")), {}, {}},
          {s("Qty"), 22, rpt::value(s("QtySold")), s("#,##0.###"), {}},
          // "%2.2f" and "%2.2n" in the layout: a width of 2 pads nothing here.
          {s("Orders"), 20, rpt::value(s("OrdersSold")), s("%.2f"), {}},
          {s("Profit"), 26, rpt::value(s("ProfitSold")), s("%.2n"), {}}});
    return r;
}

} // namespace StockLists
