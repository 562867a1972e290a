/*
 * Builds the stock reports that list store quantities, expiring items, transfers and the most and
 * least profitable items. Expiry and transfers are read straight from their tables, with a filter
 * put together from the period and the shared picks. The store and profit reports first fill a
 * shared work table under their own run key, by refresh() or rank(), and then list only that run's
 * rows. Their describe() computes nothing, so it shows whatever the last fill left.
 */
#include "stockreports.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "filter.h"
#include "latin1.h"
#include "reportpick.h"
#include "ruleutil.h"
#include "session.h"

#include <cmath>

namespace {

const QString Day = s("dd/mm/yyyy");
const QString Amount = s("#.##");

// Both parts must be non-empty, since the word between them is added regardless, and neither is
// bracketed.
QString both(const QString& a, const QString& b)
{
    return a + s(" and ") + b;
}

const QString StoresTable = s("Store_Reports");
const QString RankTable = s("Sales_Detail_TMP");

} // namespace

// ------------------------------------------------------------ stores

StoresReport::StoresReport(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm), table_(dm.VaredizovADO, StoresTable) {}

// Rebuilds this run's rows with one generated INSERT-from-SELECT. The column list, the value list
// and the bound branch ids grow side by side, so their order has to stay in step.
Dataset& StoresReport::refresh()
{
    Connection& c = connection();
    const Dialect& d = c.dialect();
    stores_.clear();
    QVariantList branches;
    c.readRows(
        d.expandNames(s("SELECT {Brachid}, {name} FROM {Branch} ORDER BY {Brachid}")), {}, 2,
        [this, &branches](std::vector<QVariant>& row) {
            // The id is kept for binding and the name for the heading, both in branch order. The
            // size is read before the push, so the first branch becomes store2 and the ninth
            // store10; Store1 is the main store.
            branches << row[0];
            stores_.push_back({s("store%1").arg(stores_.size() + 2), row[1].toString()});
        },
        MostStores);

    // One pass over the per-store stock, one column per store; the total
    // is every store's quantity, the main one's included.
    QStringList columns{s("Sub_catagory_id"), s("sub_catagory_name"), s("Main_catagory_name"), s("Menufacturer_name"),
                        s("Main_catagory_id"), s("Menufacturer_id"), s("Store1")};
    // Pairs with the columns above by position; the main store's quantity comes from the item's
    // own Qty in Stock.
    QStringList values{s("s.{Sub_Catagory_id}"), s("s.{Arabic_Name}"), s("c.{Name_Arabic}"), s("s.{menufacturer_name}"),
                       s("s.{Main_Catagory_id}"), s("s.{menufacturer_id}"), s("s.{Qty}")};
    // A store without a row for the item yields NULL, which would turn the whole sum into NULL,
    // hence the COALESCE on each term. With 4 in the main store, nothing recorded in store2 and 6
    // in store3 the total is 4 + 0 + 6 = 10, while the store2 column itself stays NULL.
    QStringList perStore, total{s("COALESCE(s.{Qty}, 0)")};
    for (int i = 0; i < stores_.size(); ++i) {
        columns << stores_[i].column;
        values << s("b.q%1").arg(i);
        // Each sum takes one placeholder, filled from branches in the same order as the loop.
        perStore << s("SUM(CASE WHEN {branchid} = ? THEN {Qty} END) AS q%1").arg(i);
        total << s("COALESCE(b.q%1, 0)").arg(i);
    }
    columns << s("total");
    values << total.join(s(" + "));
    QString from = s(" FROM {Stock} s LEFT JOIN {Main_Catagory} c ON c.{Main_Catagory_Id} = s.{Main_Catagory_id}");
    // Without branches the inner select list would end in a comma, so the join is left out.
    // Grouping by item gives at most one row to join, which keeps an item from appearing twice,
    // and the LEFT JOIN keeps items no branch holds.
    if (!perStore.isEmpty())
        from += s(" LEFT JOIN (SELECT {Sub_Catagory_id} AS id, %1 FROM {Branch_stock} GROUP BY {Sub_Catagory_id}) b"
                  " ON b.id = s.{Sub_Catagory_id}")
                    .arg(perStore.join(s(", ")));
    table_.refillSelect(columns, d.expandNames(s("SELECT ") + values.join(s(", ")) + from), branches);
    // Lists everything again and forgets an earlier search text.
    return search(QString());
}

ReportDescription StoresReport::listed(const QString& search) const
{
    // The table is shared between runs, so the run key is part of the filter even when nothing is
    // searched for.
    const QString run = s("RunId = %1").arg(table_.runId());
    return {.rows = {.table = StoresTable,
                     .filter = search.isEmpty() ? run : both(run, FilterText::contains(s("sub_catagory_name"), search)),
                     .order = s("ID")}};
}

Dataset& StoresReport::search(const QString& typed)
{
    // Remembered for describe(), so that the printed report covers the same rows as the grid.
    search_ = typed;
    shown_ = &rows(listed(typed));
    return *shown_;
}

double StoresReport::mainTotal()
{
    // Zero until refresh(), search() or clear() has opened a listing.
    if (!shown_ || !shown_->isActive())
        return 0;
    // Adds whole hundredths instead of doubles, so rounding errors don't pile up: ten rows of 0.1
    // make 100 cents and exactly 1.0, where adding the doubles gives 0.9999999999999999.
    // Quantities are thereby rounded to two decimals row by row.
    qint64 cents = 0;
    for (const QVariantList& row : shown_->storedValues({s("Store1")}))
        cents += std::llround(RuleUtil::num(row.at(0)) * 100);
    return cents / 100.0;
}

void StoresReport::clear()
{
    // Refilling with nothing removes this run's rows. stores_ is left as the last refresh() set
    // it.
    table_.refill([](const WorkTable::Append&) {});
    search_.clear();
    shown_ = &rows(listed(QString()));
}

ReportDescription StoresReport::describe(const ReportRequest& request)
{
    Q_UNUSED(request);
    ReportDescription d = listed(search_);
    d.title = s("Qantity Report for All Stores");
    d.landscape = true;
    d.periodShown = false;
    d.columns = {{s("Item Code"), s("Sub_catagory_id"), {}, false, 18},
                 {s("Item Name"), s("sub_catagory_name"), {}, false, 0},
                 {s("Manufacture"), s("Menufacturer_name"), {}, false, 24},
                 {s("Category"), s("Main_catagory_name"), {}, false, 24},
                 {s("Main"), s("Store1"), Amount, true, 14}};
    // Follows the stores of the last refresh(); before one there are only the main store and the
    // total. The total is read from the table as stored, so it also includes a ninth store that
    // has no printed column.
    for (int i = 0; i < stores_.size() && i < PrintedStores; ++i)
        d.columns.push_back({stores_[i].name, stores_[i].column, Amount, true, 14});
    d.columns.push_back({s("Total"), s("total"), Amount, true, 16});
    d.fileName = s("All Store Quantity Report");
    return d;
}

// ------------------------------------------------------------ expiry

ExpiryReports::ExpiryReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription ExpiryReports::describe(const ReportRequest& request)
{
    // The period applies to every kind; a category or manufacturer pick narrows it further, and
    // other kinds keep the label "All".
    QString filter = request.period.filter(s("expirydate"));
    QString label = s("All");
    if (request.kind == ByCategory) {
        filter = both(pickFilter(dm_, ReportPick::Category, s("Main_Catagory_id")), filter);
        label = pickedName(dm_, ReportPick::Category);
    } else if (request.kind == ByManufacturer) {
        filter = both(pickFilter(dm_, ReportPick::Manufacturer, s("menufacturer_id")), filter);
        label = pickedName(dm_, ReportPick::Manufacturer);
    }
    ReportDescription d{.title = s("Expires Items Report"), .kindLabel = label};
    d.columns = {{s("Item code"), s("Barcode"), {}, false, 26},
                 {s("Item Name"), s("Arabic_Name"), {}, false, 0},
                 {s("Unit"), s("Units"), {}, false, 14},
                 {s("Qty"), s("Qty"), Amount, true, 14},
                 {s("Date"), s("expirydate"), Day, false, 20}};
    // The cost and the stock's value only for those who may see costs.
    if (Session::hasRight(s("pprice"))) {
        d.columns.push_back({s("Price"), s("Unit_Prince"), Amount, false, 18});
        // Has no field of its own: the value is worked out for each row as it is rendered, so 12
        // pieces at 2.5 show 30.
        d.columns.push_back({s("Amount"), {}, Amount, false, 20, [](const RenderContext& c) {
                                 return QVariant(RuleUtil::num(c.field(s("Qty"))) * RuleUtil::num(c.field(s("Unit_Prince"))));
                             }});
    }
    d.columns.push_back({s("Catagory"), s("Main_Catagory_name"), {}, false, 26});
    d.rows = {.table = s("Stock"), .filter = filter, .order = s("expirydate;Barcode")};
    d.fileName = s("Expire Items Report");
    return d;
}

// ------------------------------------------------------------ transfers

TransferReports::TransferReports(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

ReportDescription TransferReports::describe(const ReportRequest& request)
{
    QString filter = request.period.filter(s("date"));
    // Fetched ahead of the switch because two kinds use it: the store kind alone, and the category
    // kind together with the category.
    const QString branch = pickFilter(dm_, ReportPick::Branch, s("Branch_ID"));
    QString label = s("All");
    switch (request.kind) {
    case ByBranch:
        filter = both(branch, filter);
        label = pickedName(dm_, ReportPick::Branch);
        break;
    case ByCategory:
        filter = both(both(pickFilter(dm_, ReportPick::Category, s("Main_Catagory_id")), branch), filter);
        label = pickedName(dm_, ReportPick::Category) + s(" / ") + pickedName(dm_, ReportPick::Branch);
        break;
    case ByItem:
        // One item is followed across all stores; the picked store plays no part here.
        filter = both(pickFilter(dm_, ReportPick::Item, s("barcode")), filter);
        label = pickedName(dm_, ReportPick::Item);
        break;
    default: break;
    }
    const QString money = s("#.##");
    ReportDescription d{.title = s("Transfter Items Report"), .kindLabel = label, .landscape = true};
    d.columns = {{s("Item Code"), s("barcode"), {}, false, 26},
                 {s("Item Name"), s("Sub_Catagory_Name"), {}, false, 0},
                 {s("Unit"), s("Unit"), {}, false, 14},
                 {s("Qty"), s("Qty"), money, true, 14},
                 {s("Purchase Price"), s("purchaseprice"), money, true, 22},
                 {s("Whole Sale Price"), s("wholesaleprice"), money, true, 22},
                 {s("Sale Price"), s("Unit_Prince"), money, true, 22},
                 {s("Date"), s("date"), Day, false, 20}};
    // Grouped by id but headed by name, so two categories with the same name stay apart. The sort
    // below begins with the same id to keep each group in one piece.
    d.groups = {{.field = s("Main_Catagory_id"),
                 .heading = [](const RenderContext& c) { return c.field(s("Main_Catagory_Name")); },
                 .footing = [](const RenderContext&) { return QVariant(s("Catagory Total")); }}};
    d.rows = {.table = s("Transfer_Details"), .filter = filter, .order = s("Main_Catagory_id;date;Transfer_Id")};
    d.fileName = s("Transfer Items Report");
    return d;
}

// ------------------------------------------------------------ profit ranking

ItemsProfitProgress::ItemsProfitProgress(DataModule& dm)
    : ReportMenu(dm.VaredizovADO), dm_(dm), table_(dm.VaredizovADO, RankTable)
{
}

int ItemsProfitProgress::countOf(int choice)
{
    static const int counts[] = {5, 10, 20, 30, 50, 100};
    // Both halves of the radio list share the six counts: choice 1 and choice 7 give 10, since 7 %
    // 6 = 1. The clamp keeps the index in range, so -1 gives 5 and 12 gives 100.
    return counts[std::clamp(choice, 0, ChoiceCount - 1) % (ChoiceCount / 2)];
}

// The database does the ranking: sorted by profit in the chosen direction, cut off by LIMIT, with
// the item id deciding between equal profits so that the cut is repeatable.
Dataset& ItemsProfitProgress::rank(int choice)
{
    const Dialect& d = connection().dialect();
    const QString direction = top(choice) ? s("DESC") : s("ASC");
    // In this table Unit_Prince holds the profit of the whole quantity, not a price: 3 per unit on
    // 40 sold is stored as 120. p_price is a constant 1, which describe() filters on. An empty or
    // missing name becomes 'nill'.
    table_.refillSelect(
        {s("Sub_Catagory_id"), s("Main_Catagory_Name"), s("Sub_Catagory_Name"), s("Qty"), s("Unit_Prince"), s("p_price")},
        d.expandNames(s("SELECT {Sub_Catagory_id}, {Main_Catagory_Name}, COALESCE(NULLIF({Arabic_Name}, ''), 'nill'), "
                        "{SumOfQty}, {Expr1} * {SumOfQty}, 1 FROM {Sales_Detial Query} "
                        "ORDER BY {Expr1} * {SumOfQty} %1, {Sub_Catagory_id} LIMIT %2")
                          .arg(direction)
                          .arg(countOf(choice))),
        {});
    return rows(describe({.kind = choice}));
}

ReportDescription ItemsProfitProgress::describe(const ReportRequest& request)
{
    // Sorts again in the same direction because the ranking order is not stored with the rows. The
    // kind should be the choice last given to rank(); otherwise the heading and the rows speak of
    // different rankings.
    return {.title = s("Items Profit "),
            .kindLabel = (top(request.kind) ? s("Top %1 Items") : s("Dead %1 Items")).arg(countOf(request.kind)),
            .columns = {{s("Item Type"), s("Main_Catagory_Name"), {}, false, 30},
                        {s("Item Code"), s("Sub_Catagory_id"), {}, false, 20},
                        {s("Item Name"), s("Sub_Catagory_Name"), {}, false, 0},
                        {s("Qty"), s("Qty"), Amount, true, 16},
                        {s("Profit"), s("Unit_Prince"), Amount, true, 22}},
            .periodShown = false,
            .rows = {.table = RankTable,
                     .filter = s("RunId = %1 and p_price = 1").arg(table_.runId()),
                     .order = top(request.kind) ? s("Unit_Prince DESC;Sub_Catagory_id") : s("Unit_Prince;Sub_Catagory_id")}};
}
