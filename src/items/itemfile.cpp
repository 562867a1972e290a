/*
 * Runs the item file screen on the shared `Stock` cursor and builds the stock reports on read-only
 * datasets of their own. Searches and lists work by setting a filter on a dataset, while totals
 * are summed by the database and so do not depend on what the list shows. Changes made by direct
 * SQL, as when a pack is opened, bypass the cursor, which is then read again and put back on a row
 * by `Lineno`. The reports are descriptions pointing at their dataset, so they read its rows when
 * they are rendered.
 */
#include "itemfile.h"

#include "categories.h"
#include "datamodule.h"
#include "format.h"
#include "latin1.h"
#include "listreport.h"
#include "output.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDate>

namespace ItemFilter {

// The text goes in before the filter is switched on, so the old condition is not applied in
// between.
void set(Dataset& ds, const QString& filter)
{
    ds.setFilter(filter);
    ds.setFiltered(true);
}

// The result tells whether the list is open. An empty box closes it and leaves its last filter
// text in place, which the next typed text replaces before the list opens.
bool showMatches(Dataset& list, const QString& typed, const QString& filter)
{
    if (typed.isEmpty()) {
        list.close();
        return false;
    }
    set(list, filter);
    list.open();
    return true;
}

void showAll(Dataset& ds)
{
    ds.setFiltered(false);
    ds.setFilter(QString());
}

// Replaces whatever filter the dataset had; a name search and a barcode search therefore do not
// add up.
void contains(Dataset& ds, const QString& field, const QString& typed)
{
    if (typed.isEmpty())
        showAll(ds);
    else
        set(ds, FilterText::contains(field, typed));
}

QString exactly(const QString& field, const QString& value)
{
    // "=" rather than like: a typed `*` or `%` is then no wildcard.
    return QLatin1Char('[') + field + QStringLiteral("] = ") + FilterText::quoted(value);
}

void showNothing(Dataset& ds)
{
    // No row is both null and not null in its barcode, whatever barcodes exist.
    set(ds, QStringLiteral("barcode is null and barcode is not null"));
}

} // namespace ItemFilter

namespace {

// Money's masks (format.h): with thousands separators, or plain.
QString money()
{
    return moneyMask(MoneySeparators::Thousands);
}

QString plainMoney()
{
    return moneyMask(MoneySeparators::None);
}

// 0 stands for no current row, and rereadAt takes 0 as "do not move".
qint64 currentLineno(Dataset& item)
{
    return item.isActive() && !item.isEmpty() ? item.field(s("Lineno")).asInteger() : 0;
}

void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

// Reads the items again (other statements changed them) and stands on `lineno`.
void rereadAt(Dataset& item, qint64 lineno)
{
    // A closed dataset is opened rather than refreshed, so callers need not care which state it is
    // in.
    if (!item.isActive())
        item.open();
    else
        item.refresh();
    if (lineno)
        item.locate(s("Lineno"), lineno);
}

// Gives exactly `n` numbers, because callers index the list unchecked. SUM over no rows is null in
// SQL, and a missing row or a null sum both end up as 0.
QVariantList sums(DataModule& dm, const QString& select, const QString& where, const QVariantList& params, int n)
{
    const auto row = RuleUtil::firstRow(dm.VaredizovADO, select + QStringLiteral(" FROM {Stock} WHERE ") + where, params, n);
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << (row ? QVariant(RuleUtil::num(row->at(i))) : QVariant(0.0));
    return out;
}

bool pending(Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

} // namespace

namespace ItemFile {

const QString NoItemToSave = QStringLiteral("There is no item to save. Use \"Add Item\" to create one.");
const QString SerialInStock = QStringLiteral("This Serial/IMEI is already in stock");

// Rows with a null quantity drop out of the condition as well, while negative ones count: 3 pieces
// at 10 and -1 at 4 give quantity 2 and amount 26.
Totals allItemsTotals(DataModule& dm)
{
    // Summed by the database: the list's own cost column is worked out row
    // by row, which a large item file should not wait for.
    const QVariantList v = sums(dm, QStringLiteral("SELECT SUM({Qty}), SUM({Qty} * {Unit_Prince})"),
                                QStringLiteral("{Qty} <> 0"), {}, 2);
    return {v[0].toDouble(), v[1].toDouble()};
}

// Filters stay as they were here; prepareShow is the one that clears them.
void openFromMenu(DataModule& dm)
{
    for (Dataset* ds : {&dm.Stock, &dm.StockSub}) {
        ds->close();
        ds->open();
    }
}

Totals prepareShow(DataModule& dm)
{
    reopen(dm.StockSub);
    dm.StockSubAll.open();
    Dataset& item = dm.Stock;
    // Noted before the filter is cleared and the rows are read again, so that the screen comes
    // back on the item the user left.
    const qint64 lineno = currentLineno(item);
    const Totals t = allItemsTotals(dm);
    ItemFilter::showAll(item);
    rereadAt(item, lineno);
    return t;
}

// Both datasets are shared, so a search left on would hide rows from whoever uses them next.
void close(DataModule& dm)
{
    ItemFilter::showAll(dm.Stock);
    ItemFilter::showAll(dm.CatagoryT);
}

void searchName(DataModule& dm, const QString& typed)
{
    ItemFilter::contains(dm.Stock, s("Arabic_Name"), typed);
}

void searchBarcode(DataModule& dm, const QString& typed)
{
    ItemFilter::contains(dm.Stock, s("barcode"), typed);
}

// The results are, in order, the value at cost of both quantities, the sum of `Qty`, the sum of
// `Qty2`, and those two sums added. A null category id gives a default result without a query.
CatagoryTotals catagoryTotals(DataModule& dm)
{
    const QVariant id = RuleUtil::currentValue(dm.CatagoryT, s("Main_Catagory_Id"));
    if (id.isNull())
        return {};
    // COALESCE keeps an item whose second quantity is null in the value: 5 and null at cost 10
    // count 50, where a plain addition would give null and SUM would skip the row.
    const QVariantList v =
        sums(dm,
             QStringLiteral("SELECT SUM((COALESCE({Qty}, 0) + COALESCE({Qty2}, 0)) * {Unit_Prince}), SUM({Qty}), SUM({Qty2})"),
             QStringLiteral("{Main_Catagory_id} = ?"), {id}, 3);
    return {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[1].toDouble() + v[2].toDouble()};
}

// The filter for the list and the WHERE for the totals state the same condition twice and have to
// be changed together. With a null manufacturer id the list keeps the filter it had.
Totals showManufacturer(DataModule& dm)
{
    const QVariant id = RuleUtil::currentValue(dm.Mantufacturer, s("id"));
    if (id.isNull())
        return {};
    ItemFilter::set(dm.Stock, QStringLiteral("qty <> 0 and menufacturer_id = ") + QString::number(id.toLongLong()));
    const QVariantList v = sums(dm, QStringLiteral("SELECT SUM({Qty}), SUM({Qty} * {Unit_Prince})"),
                                QStringLiteral("{Qty} <> 0 AND {menufacturer_id} = ?"), {id}, 2);
    return {v[0].toDouble(), v[1].toDouble()};
}

void leaveManufacturer(DataModule& dm)
{
    ItemFilter::showAll(dm.Stock);
}

bool save(DataModule& dm, Prompter& prompter)
{
    Dataset& item = dm.Stock;
    // An empty dataset with an insert pending still counts as having an item: that is the first
    // item of an empty file.
    if (!item.isActive() || (item.isEmpty() && !pending(item))) {
        prompter.info(NoItemToSave);
        return false;
    }
    // "Saved " only for what the database took: a rule may abandon the store.
    if (pending(item) && !item.post())
        return false;
    // Also shown when nothing was pending, since the item is then already stored.
    prompter.info(s("Saved "));
    return true;
}

void cancel(DataModule& dm)
{
    if (pending(dm.Stock))
        dm.Stock.cancel();
}

// Changes nothing itself: false asks the caller to keep the screen open until the user saves or
// cancels.
bool canExit(DataModule& dm, Prompter& prompter)
{
    if (!pending(dm.Stock))
        return true;
    prompter.info(s("You have changed to data please Save or Cancel before Exit"));
    return false;
}

// Takes one piece of the main item and adds `mainitemqty` pieces to the current sub item. With 5
// boxes, 3 loose pieces and 12 per box, the result is 4 and 15. The cursor moves to the main item
// before the quantity check and the question, so a refusal from there on leaves it on the main
// item, with the filter cleared; success returns it to the sub item.
bool openPack(DataModule& dm, Prompter& prompter)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty())
        return false;
    storePending(item);
    // Two keys are in play: `Maib_Code` and `Sub_Catagory_id` are item codes, used for finding the
    // main item and for the movement rows, while `Lineno` identifies the row to update and to
    // stand on.
    const qint64 mainCode = item.field(s("Maib_Code")).asInteger();
    const double perBox = item.field(s("mainitemqty")).asDouble();
    const qint64 subCode = item.field(s("Sub_Catagory_id")).asInteger();
    const qint64 subLineno = item.field(s("Lineno")).asInteger();
    // A negative pack would take stock out of the sub item and still use up a box.
    if (mainCode <= 0 || perBox <= 0) {
        prompter.info(s("Main item code or qty not define"));
        return false;
    }
    // With one item in both roles the two updates would hit the same row: a pack of 12 would take
    // 1 and add 12, making 11 pieces from nothing.
    if (mainCode == subCode) {
        prompter.info(s("The Main item and Sub Item are same"));
        return false;
    }

    // The main item from the whole table, whatever the list shows.
    const auto main = RuleUtil::firstRow(
        dm.VaredizovADO, s("SELECT {Lineno}, {Qty} FROM {Stock} WHERE {Sub_Catagory_id} = ? ORDER BY {Lineno}"),
        {mainCode}, 2);
    if (!main) {
        // Acting on whatever row is current would make stock from nothing.
        prompter.info(s("Main item code or qty not define"));
        return false;
    }
    // When several items carry the code, the query's order makes this the lowest `Lineno`, and
    // only that row gives up a box.
    const qint64 mainLineno = main->at(0).toLongLong();
    ItemFilter::showAll(item);
    rereadAt(item, mainLineno);
    // A box can only be opened when a whole one is in stock.
    if (RuleUtil::num(main->at(1)) < 1) {
        prompter.info(s("There is not qty in stock"));
        return false;
    }
    // Asked before the transaction starts, so none stays open while the user thinks. The stock may
    // change meanwhile, which is why the update below tests the quantity again.
    if (!prompter.confirm(s("Are you sure to transfer quantity")))
        return false;

    Connection& books = dm.VaredizovADO;
    Connection& station = dm.CompanyADO;
    // Midnight of the current day: the movement rows are dated by day, without a time.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    {
        Transaction t(books);
        // Conditional, so two workstations cannot open the same last box.
        QSqlQuery& taken = books.execWrite(
            books.dialect().expandNames(
                s("UPDATE {Stock} SET {Qty} = {Qty} - 1 WHERE {Lineno} = ? AND {Qty} >= 1")),
            {mainLineno});
        // Read before finish(), because Qt reports -1 affected rows for a query that is no longer
        // active.
        const int rows = taken.numRowsAffected();
        taken.finish();
        // Anything but one row means the box was gone by now. The item is read again so that the
        // screen shows the quantity as it stands.
        if (rows != 1) {
            rereadAt(item, mainLineno);
            prompter.info(s("There is not qty in stock"));
            return false;
        }
        // COALESCE lets a sub item whose quantity is still null start from 0; null plus a number
        // would stay null.
        books.execWrite(books.dialect().expandNames(
                            s("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0) + ? WHERE {Lineno} = ?")),
                        {perBox, subLineno})
            .finish();

        // The movement rows go through a different connection, so they need a transaction of their
        // own and cannot share the commit of the stock.
        Transaction w(station);
        // The names are expanded once, with %1 left standing for the quantity column; it is then
        // filled with `Out` for the main item and `In` for the sub item.
        const QString flow = station.dialect().expandNames(
            s("INSERT INTO {Catagory_Flow} ({Date1}, {Catagory_id}, {%1}, {Description}) VALUES (?, ?, ?, ?)"));
        station.execWrite(flow.arg(s("Out")), {today, mainCode, 1.0, s("Transfer to sub item")}).finish();
        station.execWrite(flow.arg(s("In")), {today, subCode, perBox, s("Transfer from main item ")}).finish();
        // The stock is what counts: it commits first; the movement rows are
        // a work table that the movement screen rebuilds anyway.
        t.commit();
        w.commit();
    }
    // Both quantities were changed by SQL, behind the cursor's back, so it is read again before
    // the user sees the sub item.
    rereadAt(item, subLineno);
    if (dm.Catagory_Flow.isActive())
        dm.Catagory_Flow.refresh();
    prompter.info(s("Quantity from main itme has been transfer"));
    return true;
}

bool deleteItem(DataModule& dm, Prompter& prompter)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty())
        return false;
    // Tax-free stock counts as stock too.
    auto inStock = [](double qty, double qty2) { return qty != 0 || qty2 != 0; };
    // The quantities are tested separately, not as a sum: 2 in one and -2 in the other add up to 0
    // but still keep the item.
    if (inStock(item.field(s("Qty")).asDouble(), item.field(s("Qty2")).asDouble())) {
        prompter.info(s("Only Zero Qty will be deleted"));
        return false;
    }
    if (!prompter.confirm(s("Are you Sure To Delete Item from Stock")))
        return false;
    if (item.state() != DatasetState::Browse)
        item.cancel();
    // The condition is part of the delete: a posting may move the item
    // between any check and the delete.
    if (!item.removeIf(s("COALESCE({Qty}, 0) = 0 AND COALESCE({Qty2}, 0) = 0"))) {
        prompter.info(s("Only Zero Qty will be deleted"));
        return false;
    }
    return true;
}

// Returns true only when the row was stored; false covers blank input, no item, a number already
// held and a store that did not go through.
bool addSerial(DataModule& dm, Prompter& prompter, const QString& typed)
{
    Dataset& serials = dm.StockSub;
    const QString number = typed.trimmed();
    if (number.isEmpty() || dm.Stock.isEmpty())
        return false;
    // A number in stock twice would let one unit be sold twice; sales find a
    // number's item by the number alone, so it is refused whatever item holds it.
    Connection& c = dm.VaredizovADO;
    // Counts over the whole serial table and ignores letter case, so "ab1" is refused when "AB1"
    // is held. The number is bound as a parameter, not put into the text.
    const QVariant held = c.scalar(
        c.dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE %1"))
            .arg(c.dialect().compareTextCaseInsensitive(c.quote(s("ProductId")), s("="), s("?"))),
        {number});
    if (held.toInt() > 0) {
        prompter.info(SerialInStock);
        return false;
    }
    if (!serials.isActive())
        serials.open();
    serials.insert();
    serials.field(s("ProductId")).setValue(number);
    return serials.post();
}

bool deleteSerial(DataModule& dm, Prompter& prompter)
{
    Dataset& serials = dm.StockSub;
    if (!serials.isActive() || serials.isEmpty())
        return false;
    if (!prompter.confirm(s("Are you Sure To Delete ")))
        return false;
    serials.remove();
    return true;
}

// Stored at once, and the post takes along other changes pending on the item. An empty picture is
// ignored, so this cannot be used to clear one.
void setPicture(DataModule& dm, const QByteArray& picture)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty() || picture.isEmpty())
        return;
    if (item.state() == DatasetState::Browse)
        item.edit();
    item.field(s("picture")).setValue(picture);
    item.post();
}

// Called with the cursor on the chosen main item, while `cardLineno` names the item whose card is
// open. The code written here is what openPack later looks the main item up by.
void chooseMainItem(DataModule& dm, qint64 cardLineno)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty() || !cardLineno)
        return;
    // Read before the locate, which moves the cursor off the main item.
    const QVariant code = item.field(s("Sub_Catagory_id")).value();
    // When the card's item is not found, nothing is written; going on would put the code on
    // another row.
    if (!item.locate(s("Lineno"), cardLineno))
        return;
    if (item.state() == DatasetState::Browse)
        item.edit();
    item.field(s("Maib_Code")).setValue(code);
    item.post();
}

QString printFilter(bool taxFree, const QString& typedName)
{
    QString f = taxFree ? s("QTY2 <> 0") : s("QTY <> 0");
    if (!typedName.isEmpty())
        f += s(" and ") + FilterText::contains(s("Arabic_Name"), typedName);
    return f;
}

// 0 means no category chosen, and then items with a quantity are listed. Category 7 gives
// "Main_Catagory_id = 7", which includes its items at quantity 0.
QString priceListFilter(qint64 catagory)
{
    return catagory ? s("Main_Catagory_id = ") + QString::number(catagory) : s("QTY <> 0");
}

// Category 4 with a limit of 2.5 gives "qty < 2.5 and Main_Catagory_id =4". With neither choice
// the text is empty, which select() takes as no filter.
QString catagoryFilter(bool selected, qint64 catagory, bool lessQty, bool taxFree, double limit)
{
    QStringList parts;
    // Fifteen digits keep the limit as typed; the default of six would turn 1234567 into
    // 1.23457e+06.
    if (lessQty)
        parts << (taxFree ? s("qty2 < ") : s("qty < ")) + QString::number(limit, 'g', 15);
    if (selected)
        parts << s("Main_Catagory_id =") + QString::number(catagory);
    return parts.join(s(" and "));
}

// Manufacturer 3 in stock gives "qty <> 0 and menufacturer_id = 3"; with neither choice the text
// is empty and the list is unfiltered.
QString manufacturerFilter(bool selected, qint64 manufacturer, bool inStockOnly)
{
    QStringList parts;
    if (inStockOnly)
        parts << s("qty <> 0");
    if (selected)
        parts << s("menufacturer_id = ") + QString::number(manufacturer);
    return parts.join(s(" and "));
}

// Works on the shared `Stock` cursor, and the filter chosen here stays on it after the workbook is
// written.
void exportWorkbook(DataModule& dm, const QString& path, bool allItems, bool withCost)
{
    Dataset& item = dm.Stock;
    if (allItems)
        ItemFilter::showAll(item);
    else
        ItemFilter::set(item, s("QTY <> 0"));
    if (!item.isActive())
        item.open();

    Report r;
    r.title = s("VelmoraSoft");
    r.data = &item;
    struct Col {
        const char* caption;
        ReportValue value;
        QString mask;
    };
    std::vector<Col> cols{{"Item Code", rpt::value(s("Barcode")), {}},
                          {"Item Name", rpt::value(s("Arabic_Name")), {}},
                          {"Qty", rpt::value(s("Qty")), s("#,##0.###")}};
    if (withCost) {
        cols.push_back({"Cost Price", rpt::value(s("Unit_Prince")), money()});
        // Worked out for each row as it is rendered, from `Qty` alone: 4 pieces at 2.5 give 10,
        // whatever `Qty2` holds.
        cols.push_back({"Total Cost",
                        [](const RenderContext& c) {
                            return QVariant(c.field(s("Qty")).toDouble() * c.field(s("Unit_Prince")).toDouble());
                        },
                        money()});
    }
    cols.push_back({"Sales Price", rpt::value(s("Sales_Price")), money()});
    cols.push_back({"Location", rpt::value(s("location")), ""});
    double x = 0;
    // Caption and value are placed at the same x, so they line up. Columns are 25 wide: the last
    // of the five starts at 100, and with the two cost columns the last of seven at 150.
    for (const Col& c : cols) {
        r.columnHeader.items.push_back(rpt::text({x, 0, 25, 5}, s(c.caption)));
        r.detail.items.push_back(rpt::expr({x, 0, 25, 5}, c.value, {.mask = c.mask}));
        x += 25;
    }
    r.columnHeader.height = 5;
    r.detail.height = 5;
    saveXlsx(r, path);
}

} // namespace ItemFile

// ---------------------------------------------------------------- ItemLists

ItemLists::ItemLists(DataModule& dm)
    : items(&dm.VaredizovADO, s("StockReport")), serials(&dm.VaredizovADO, s("StockSubReport")), dm_(dm)
{
    // These datasets are separate from the shared `Stock` and `StockSub`, so the filter and order
    // of a report do not disturb the rows the item screen stands on.
    serials.setTableName(s("StockSub"));
    serials.setReadOnly(true);
    items.setTableName(s("Stock"));
    items.setReadOnly(true);
    for (const char* f : {"TQty", "totalcost", "total", "costtotal", "salestotal", "wsaletotal", "retailprice", "whprice"})
        items.addCalculatedField(s(f), FieldType::Float);
    items.addCalculatedField(s("pdays"), FieldType::Integer);
    items.addCalculatedField(s("sdays"), FieldType::Integer);
    // Two kinds of totals are kept apart: `TQty` and `totalcost` count both quantities, the others
    // `Qty` alone. With 3 and 2 pieces at cost 10, `TQty` is 5 and `totalcost` 50, while `total`
    // and `costtotal` are 30.
    items.onCalcFields([](Dataset& ds) {
        auto num = [&ds](const char* f) { return ds.field(s(f)).asDouble(); };
        const double qty = num("Qty");
        const double both = qty + num("Qty2");
        ds.field(s("TQty")).setValue(both);
        ds.field(s("totalcost")).setValue(both * num("Unit_Prince"));
        ds.field(s("total")).setValue(qty * num("Unit_Prince"));
        ds.field(s("costtotal")).setValue(qty * num("Unit_Prince"));
        ds.field(s("salestotal")).setValue(qty * num("Sales_Price"));
        ds.field(s("wsaletotal")).setValue(qty * num("wholesaleprice"));
        // The price list raises or lowers by no percentage here.
        ds.field(s("retailprice")).setValue(num("Sales_Price"));
        ds.field(s("whprice")).setValue(num("wholesaleprice"));
        // Days since the last purchase and sale; none for a date never set.
        const QDate today = QDate::currentDate();
        for (const auto& [date, days] : {std::pair{"Lastpurchasedate", "pdays"}, {"Lastsalesdate", "sdays"}}) {
            const QDate d = ds.field(s(date)).asDate();
            // A date up to and including 1 January 2000 counts as never set and leaves the field
            // null. A date later than today gives a negative number.
            ds.field(s(days)).setValue(d.isValid() && d > QDate(2000, 1, 1) ? QVariant(d.daysTo(today)) : QVariant());
        }
    });
}

// Closed first, so that the new order and filter take effect with the next open. Reports hold a
// pointer to `items`, so a report has to be rendered before the next list is selected, and while
// this object lives.
void ItemLists::select(const QString& filter, const QString& order)
{
    items.close();
    items.setOrder(order);
    if (filter.isEmpty())
        ItemFilter::showAll(items);
    else
        ItemFilter::set(items, filter);
    items.open();
}

namespace {

using ListReport::Column;
using ListReport::headStyle;
using ListReport::lineNumber;
using ListReport::table;
using ListReport::titleBand;

// A group on `field` whose header prints `caption`.
void group(Report& r, const QString& field, ReportValue caption)
{
    // The width comes from the page, so paper size and orientation have to be set on the report
    // before this is called.
    const double W = r.pageSizeMm().width();
    ReportGroup g;
    g.field = field;
    g.header = {6.0, {rpt::expr({0, 0.5, W, 5}, std::move(caption), headStyle)}};
    r.groups.push_back(g);
}

} // namespace

Report ItemLists::stockList(const QString& filter, bool taxFree, bool withCost)
{
    select(filter, s("BARCODE"));
    Report r;
    r.title = s("Stock Report");
    r.data = &items;
    titleBand(r, companyName(), r.title);
    const QString qty = s("#,##0.###");
    // In each column the last entry names the field that is totalled; it stays empty where a sum
    // is not wanted, as for the cost price.
    std::vector<Column> cols{{s("S/No"), 12, lineNumber(), {}, {}},
                             {s("Barcode"), 32, rpt::value(s("Barcode")), {}, {}},
                             {s("Item Name"), 0, rpt::value(s("Arabic_Name")), {}, {}}};
    // The tax-free layout shows the two quantities and their sum and has no cost columns, whatever
    // `withCost` says.
    if (taxFree) {
        cols.push_back({s("Qty"), 18, rpt::value(s("Qty")), qty, s("Qty")});
        cols.push_back({s("Qty 2"), 18, rpt::value(s("Qty2")), qty, s("Qty2")});
        cols.push_back({s("T-Qty"), 18, rpt::value(s("TQty")), qty, s("TQty")});
    } else {
        cols.push_back({s("Qty"), 18, rpt::value(s("TQty")), qty, s("Qty")});
        if (withCost) {
            cols.push_back({s("Cost Price"), 22, rpt::value(s("Unit_Prince")), money(), {}});
            cols.push_back({s("Total"), 26, rpt::value(s("totalcost")), money(), s("totalcost")});
        }
        cols.push_back({s("P-Days"), 14, rpt::value(s("pdays")), s("0"), {}});
        cols.push_back({s("S-Days"), 14, rpt::value(s("sdays")), s("0"), {}});
    }
    table(r, cols, false);
    return r;
}

Report ItemLists::catagoryList(const QString& filter, bool withCost)
{
    // Ordered by the field the report groups on, so that a category's items come together under
    // one heading.
    select(filter, s("Main_Catagory_id"));
    Report r;
    r.title = s("Stock Report by Catagory");
    r.data = &items;
    titleBand(r, companyName(), r.title);
    group(r, s("Main_Catagory_id"), rpt::value(s("Main_Catagory_Name")));
    const QString qty = s("#,##0.###");
    std::vector<Column> cols{{s("S/No"), 11, lineNumber(), {}, {}},
                             {s("Part No."), 28, rpt::value(s("Barcode")), {}, {}},
                             {s("Item Name"), 0, rpt::value(s("Arabic_Name")), {}, {}},
                             {s("Qty"), 15, rpt::value(s("Qty")), qty, s("Qty")},
                             {s("Qty 2"), 15, rpt::value(s("Qty2")), qty, s("Qty2")},
                             {s("T-Qty"), 15, rpt::value(s("TQty")), qty, s("TQty")}};
    // Added in two steps because the location stands between the cost price and the total.
    if (withCost)
        cols.push_back({s("C-Price"), 18, rpt::value(s("Unit_Prince")), plainMoney(), {}});
    cols.push_back({s("Location"), 20, rpt::value(s("location")), {}, {}});
    if (withCost)
        cols.push_back({s("Total"), 22, rpt::value(s("totalcost")), plainMoney(), s("totalcost")});
    table(r, cols, true);
    return r;
}

Report ItemLists::catagoryTotals(bool withCost)
{
    // Unfiltered, so a category whose items are all at quantity 0 still gets its line.
    select(QString(), s("Main_Catagory_id"));
    Report r;
    r.title = s("Rep All Catagories - Total");
    r.data = &items;
    titleBand(r, RuleUtil::currentValue(dm_.Company, s("branchname")).toString(), r.title);
    ReportGroup g;
    g.field = s("Main_Catagory_id");
    // The group has to be in the report before table() runs, since the footer edited below is the
    // one on this group.
    r.groups.push_back(g);
    const QString total = s("#.##");
    std::vector<Column> cols{{s("Code"), 16, rpt::value(s("Main_Catagory_id")), {}, {}},
                             {s("Catagory Name"), 0, rpt::value(s("Main_Catagory_name")), {}, {}},
                             {s("Qty"), 22, rpt::value(s("Qty")), total, s("Qty")}};
    // No value for single items, just the field to sum, because the item rows are not printed.
    if (withCost)
        cols.push_back({s("Cost  Price"), 28, {}, plainMoney(), s("costtotal")});
    cols.push_back({s("Sale Price"), 28, {}, plainMoney(), s("salestotal")});
    cols.push_back({s("W -Sale Price"), 28, {}, plainMoney(), s("wsaletotal")});
    table(r, cols, true);
    // One line per category: its footer carries the code, the name and the sums.
    ReportGroup& line = r.groups.front();
    // Takes the fixed texts out of the footer to make room for the code and name put in next; the
    // sums are not literals and stay.
    std::erase_if(line.footer.items, [](const ReportItem& i) { return i.literal; });
    line.footer.items.push_back(rpt::field({0, 0.5, 15, 4.5}, s("Main_Catagory_id"), {.size = 8.5}));
    line.footer.items.push_back(rpt::stretch(rpt::field({16, 0.5, 60, 4.5}, s("Main_Catagory_name"), {.size = 8.5})));
    // With no height the item rows take no space, leaving the footers as the lines of the report.
    r.detail.height = 0;
    return r;
}

// Both layouts share the first four columns. With `details` the heading takes the name stored on
// the item, the money has thousands separators, and wholesale price and category are added.
Report ItemLists::manufacturerList(const QString& filter, bool details, bool withCost)
{
    select(filter, s("menufacturer_id"));
    Report r;
    r.data = &items;
    const QString qty = s("#,##0.###");
    std::vector<Column> cols{{s("S/No"), 11, lineNumber(), {}, {}},
                             {s("Item Code"), 28, rpt::value(s("Barcode")), {}, {}},
                             {s("Item Name"), 0, rpt::value(s("Arabic_Name")), {}, {}},
                             {s("Qty"), 15, rpt::value(s("Qty")), qty, s("Qty")}};
    if (details) {
        r.title = s("Store Report By Menufacturer");
        titleBand(r, companyName(), r.title);
        group(r, s("menufacturer_id"), rpt::value(s("menufacturer_name")));
        // The local name hides the helper function, hence the leading colons.
        const QString money = ::money();
        if (withCost)
            cols.push_back({s("Cost Price"), 19, rpt::value(s("Unit_Prince")), money, {}});
        cols.push_back({s("S Price"), 19, rpt::value(s("Sales_Price")), money, s("Sales_Price")});
        cols.push_back({s("WS Price"), 19, rpt::value(s("wholesaleprice")), money, s("wholesaleprice")});
        cols.push_back({s("Catagory"), 26, rpt::value(s("Main_Catagory_name")), {}, {}});
        if (withCost)
            cols.push_back({s("Total"), 22, rpt::value(s("total")), money, s("total")});
    } else {
        r.title = s("Stock Report by Menufacturer");
        titleBand(r, companyName(), r.title, s("Page %1/%2"));
        // The heading names the manufacturer as the manufacturer file has it now.
        Connection& c = dm_.VaredizovADO;
        // Runs when the heading is rendered, not here, with one query for a heading. It holds a
        // reference to the connection, so the data module has to outlive the report.
        group(r, s("menufacturer_id"), [&c](const RenderContext& ctx) {
            return c.scalar(c.dialect().expandNames(s("SELECT {menufacturername} FROM {Menufacturer} WHERE {id} = ?")),
                            {ctx.field(s("menufacturer_id"))});
        });
        const QString money = plainMoney();
        if (withCost)
            cols.push_back({s("Cost Price"), 20, rpt::value(s("Unit_Prince")), money, {}});
        cols.push_back({s("S Price"), 20, rpt::value(s("Sales_Price")), money, s("Sales_Price")});
        if (withCost)
            cols.push_back({s("Total"), 22, rpt::value(s("total")), money, s("total")});
    }
    table(r, cols, false);
    return r;
}

// Grouped by category, but the order comes from the caller: it has to keep a category's items
// together, or its heading is printed more than once.
Report ItemLists::priceList(const QString& filter, const QString& order, const PriceColumns& columns)
{
    select(filter, order);
    Report r;
    r.title = s("Price List");
    r.data = &items;
    titleBand(r, companyName(), r.title);
    group(r, s("Main_Catagory_id"), rpt::value(s("Main_Catagory_name")));
    const QString mask = s("#.##");
    std::vector<Column> cols{{s("S/No"), 11, lineNumber(), {}, {}},
                             {s("Part No"), 28, rpt::value(s("Barcode")), {}, {}},
                             {s("Item Name"), 0, rpt::value(s("Arabic_Name")), {}, {}},
                             {s("Manufacture"), 30, rpt::value(s("menufacturer_name")), {}, {}}};
    if (columns.retail)
        cols.push_back({s("Retial Price"), 22, rpt::value(s("retailprice")), plainMoney(), s("retailprice")});
    if (columns.wholesale)
        cols.push_back({s("Wholesale Price"), 26, rpt::value(s("whprice")), plainMoney(), s("whprice")});
    if (columns.quantity)
        cols.push_back({s("Quantity"), 18, rpt::value(s("Qty")), mask, s("Qty")});
    table(r, cols, true);
    return r;
}

Report ItemLists::catagoryPictures()
{
    // Hides the member of the same name: this report reads `Stock2` with the filter and order it
    // already has, and does not go through select().
    Dataset& items = dm_.Stock2;
    if (!items.isActive())
        items.open();
    Report r;
    r.title = s("Items Pictues");
    r.paper = PaperSize::Custom;
    r.customPaperMm = {210, 270};
    r.margins = {10, 10, 10, 10};
    r.data = &items;
    r.detailColumns = 2;
    const double W = r.pageSizeMm().width();
    const double half = W / r.detailColumns;
    r.titleBand = {12, {rpt::text({0, 0, W, 9}, companyName(), {.size = 14, .bold = true, .align = Qt::AlignHCenter})}};
    // The widths and gaps fill one half exactly: with a half of 95 the name gets 35, the price
    // starts at 36, and the picture runs from 57 to 95.
    const double name = half - 60, price = 20, picture = 38;
    // The captions are placed by hand for both halves, whereas the detail below describes a single
    // cell that the report repeats across.
    for (int c = 0; c < r.detailColumns; ++c) {
        const double x = c * half;
        r.columnHeader.items.push_back(rpt::text({x + 1, 0, name, 6}, s("Item Code"), headStyle));
        r.columnHeader.items.push_back(rpt::text({x + name + 1, 0, price, 6}, s("Price"), {.size = 8.5, .bold = true, .align = Qt::AlignRight}));
        r.columnHeader.items.push_back(rpt::text({x + name + price + 2, 0, picture, 6}, s("Picture"), headStyle));
    }
    r.columnHeader.items.push_back(rpt::line({0, 6.5}, {W, 6.5}));
    r.columnHeader.height = 7;
    // The box is 1 narrower than the half, which leaves a gap between neighbouring cells.
    r.detail = {42,
                {rpt::field({1, 1, name - 1, 40}, s("Arabic_Name"), {.size = 8.5, .align = Qt::AlignLeft | Qt::AlignTop}),
                 rpt::field({name + 1, 1, price, 6}, s("Sales_Price"), {.size = 8.5, .align = Qt::AlignRight | Qt::AlignTop, .mask = money()}),
                 rpt::picture({name + price + 2, 1, picture, 40}, rpt::value(s("picture"))),
                 rpt::box({0, 0, half - 1, 42}, 0.1)}};
    r.pageFooter = {6, {rpt::pageNumber({W - 50, 1, 50, 4.5}, s("Page %1 of %2"), {.size = 7.5, .align = Qt::AlignRight})}};
    return r;
}

Report ItemLists::stockAging()
{
    // Ordered by last purchase, so the items bought longest ago come before the recent ones. The
    // value column uses `total`, which counts `Qty` alone, like the filter.
    select(s("QTY <> 0"), s("Lastpurchasedate"));
    Report r;
    r.title = s("Stock Aging Reports");
    // Set before titleBand() and before the width is read, because both depend on the page.
    r.paper = PaperSize::Letter;
    r.data = &items;
    titleBand(r, companyName(), r.title);
    const double W = r.pageSizeMm().width();
    r.titleBand.items.push_back(rpt::text({0, 14, W, 5}, RuleUtil::currentValue(dm_.Company, s("address1")).toString(),
                                          {.size = 8.5, .align = Qt::AlignHCenter}));
    // Raised to hold the address line, which starts at 14 and is 5 high, so it ends at 19.
    r.titleBand.height = 20;
    const QString money = s("#,##.00");
    table(r,
          {{s("Code"), 30, rpt::value(s("Barcode")), {}, {}},
           {s("Item Name"), 0, rpt::value(s("Arabic_Name")), {}, {}},
           {s("Qty"), 16, rpt::value(s("Qty")), s("#,##0.###"), s("Qty")},
           {s("P-Date"), 20, rpt::value(s("Lastpurchasedate")), s("dd/mm/yyyy"), {}},
           {s("S-Date"), 20, rpt::value(s("Lastsalesdate")), s("dd/mm/yyyy"), {}},
           {s("Days"), 13, rpt::value(s("pdays")), s("0"), {}},
           {s("Value"), 24, rpt::value(s("total")), money, s("total")}},
          false);
    return r;
}

Report ItemLists::serialStock()
{
    // Uses the `serials` dataset, which select() does not touch. It is reopened here so that the
    // rows are current and sorted by the barcode they are grouped on.
    serials.close();
    serials.setOrder(s("barcode"));
    serials.open();
    Report r;
    r.title = s("Stock Report Serial/IMEI");
    r.paper = PaperSize::Letter;
    r.landscape = true;
    r.data = &serials;
    titleBand(r, companyName(), r.title);
    group(r, s("barcode"), rpt::value(s("ItemName")));
    const QString money = s("#,##0.00");
    table(r,
          {{s("S/No"), 12, lineNumber(), {}, {}},
           {s("Serial #"), 0, rpt::value(s("ProductId")), {}, {}},
           {s("Supplier Name"), 70, rpt::value(s("SupplierName")), {}, {}},
           {s("Pur Date"), 24, rpt::value(s("PurchaseDate")), s("dd/mm/yyyy"), {}},
           {s("Cost Price"), 28, rpt::value(s("CostPrice")), money, s("CostPrice")}},
          true);
    return r;
}

// Read from the current company row at each call, so a changed name shows in the next report
// built.
QString ItemLists::companyName() const
{
    return RuleUtil::currentValue(dm_.Company, s("Compnayname")).toString();
}
