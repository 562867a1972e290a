/*
 * Drives the item search window: a cursor of its own over the items, and beside it lists of
 * purchases, sales, returns, open orders and store quantities. Typed text becomes a filter for a
 * stepped search; when that reports done, followTyped() may narrow the history lists to the item
 * found. Functions that hand an item on finish the running search first, then pass the item to the
 * data module's shared Stock cursor by its Lineno. Opening a document positions the data module's
 * own invoice or quotation cursors and returns which window the caller should show.
 */
#include "stocksearch.h"

#include "datamodule.h"
#include "dialect.h"
#include "itemfile.h"
#include "item_rules.h"
#include "latin1.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "setup.h"

#include <QLocale>
#include <cmath>
#include <functional>

namespace {

void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

// A value from another table by the key a line holds (the posted flag of its
// invoice, a customer or supplier name), read for a window of lines in one
// statement as the grid shows them: one statement per painted line was a
// round trip each to a server. The statement's shape follows the window's
// size only, so the server keeps its plan.
void lookUp(Dataset& ds, Connection& c, const QString& name, FieldType type, const QString& lineKey, const char* table,
            const char* key, const char* value)
{
    // The names stay in braces until expandNames() turns them into the engine's own form, and the
    // key is used twice, as the first column and in the condition. The list is left open here
    // because the number of marks is known only for each window of keys.
    const QString select = s("SELECT {%1}, {%2} FROM {%3} WHERE {%1} IN (").arg(s(key), s(value), s(table));
    ds.addLookupField(name, type, lineKey, [&c, select](const std::vector<QVariant>& keys) {
        // The answer holds one value for each key, in the order of the keys. Null keys and keys
        // without a row stay null, and an empty window returns early because "IN ()" is not valid
        // SQL.
        std::vector<QVariant> out(keys.size());
        if (keys.empty())
            return out;
        QVariantList params;
        for (const QVariant& k : keys)
            params << k;
        // Keys are compared as text, so that an id held as an integer in the line and as another
        // number type in the result still meet: both read "15".
        QHash<QString, QVariant> found;
        const QString sql = select + Dialect::marks(static_cast<qsizetype>(keys.size())) + s(")");
        c.readRows(c.dialect().expandNames(sql), params, 2, [&found](std::vector<QVariant>& row) {
            found.insert(row[0].toString(), row[1]);
        });
        for (size_t i = 0; i < keys.size(); ++i)
            if (!keys[i].isNull())
                out[i] = found.value(keys[i].toString());
        return out;
    });
}

// Reads an invoice's headers (in number order) and lines again; `meanwhile`
// runs while both are closed.
void reopenInvoice(Dataset& header, Dataset& lines, const char* order, const std::function<void()>& meanwhile = {})
{
    header.close();
    lines.close();
    if (meanwhile)
        meanwhile();
    header.setOrder(s(order));
    header.open();
    lines.open();
}

void history(Dataset& ds, const char* table)
{
    ds.setTableName(s(table));
    ds.setReadOnly(true);
    ds.setOrder(s("Date DESC"));
}

// An order whose flag was never set counts as open. The outer parentheses are needed because
// further conditions are joined with "and", which binds tighter than "or".
const QString openOrders = s("(invoiced is null or invoiced = 0)");

} // namespace

// Sets up table, order and filter of each list without opening any of them; openFromMenu() and
// show() do the first reads. Members are built in the order the class declares them, so Items has
// to be declared before itemSearch, which works on it.
StockSearch::StockSearch(DataModule& dm)
    : Items(&dm.VaredizovADO, s("StockSearchItems"))
    , itemSearch(Items)
    , Purlist(&dm.VaredizovADO, s("Purlist"))
    , SalesList(&dm.VaredizovADO, s("SalesList"))
    , PurRet(&dm.VaredizovADO, s("PurRet"))
    , SalesRet(&dm.VaredizovADO, s("SalesRet"))
    , PurListNT(&dm.VaredizovADO, s("PurListNT"))
    , SalesListNT(&dm.VaredizovADO, s("SalesListNT"))
    , Orderslist(&dm.VaredizovADO, s("Orderslist"))
    , Stores(&dm.VaredizovADO, s("Stores"))
    , dm_(dm)
{
    Connection& c = dm.VaredizovADO;
    Items.setTableName(s("Stock"));
    Items.setOrder(s("Lineno"));
    Items.setReadOnly(true);
    applyItemCalcFields(Items);
    // Runs at the end of each search, and does nothing when no follow field is set. It captures
    // this, so the object must stay at its address as long as itemSearch lives.
    QObject::connect(&itemSearch, &SteppedSearch::done, [this] {
        if (!followField_.isEmpty())
            followTyped(followTyped_, followField_);
    });

    history(Purlist, "Purchase_Detial");
    history(SalesList, "Sales_Detial");
    history(PurRet, "Purchase_Detial_Return");
    history(SalesRet, "Sales_Detial_Return");
    history(PurListNT, "Purchase_DetialNT");
    history(SalesListNT, "Sales_DetialNT");
    history(Orderslist, "Deman_Detail");
    ItemFilter::set(Orderslist, openOrders);

    const FieldType flag = FieldType::Integer;
    lookUp(Purlist, c, s("Save1"), flag, s("Purchase_Main_ID"), "Purchase_Main", "Purchase_Main_Id", "Save1");
    lookUp(PurListNT, c, s("Save1"), flag, s("Purchase_Main_ID"), "Purchase_MainNT", "Purchase_Main_Id", "Save1");
    lookUp(SalesList, c, s("Save1"), flag, s("Sales_Main_Id"), "Sales_Main", "Sales_Main_Id", "Save1");
    lookUp(SalesListNT, c, s("Save1"), flag, s("Sales_Main_Id"), "Sales_MainNT", "Sales_Main_Id", "Save1");
    lookUp(PurRet, c, s("Suplier_name"), FieldType::Text, s("Suplier_ID"), "Supliers", "Suplier_id", "Suplier_name");
    lookUp(Orderslist, c, s("Costumer_Name"), FieldType::Text, s("Demand_Main_ID"), "Demands_Main", "Demand_id",
           "Costumer_Name");

    Stores.setTableName(s("Branch_stock"));
    Stores.setReadOnly(true);
    // Store quantities follow the current item through this link, which is why the functions that
    // filter the histories leave Stores alone.
    Stores.setMaster(&Items, s("Barcode"), s("Barcode"));
    lookUp(Stores, c, s("storename"), FieldType::Text, s("branchid"), "Branch", "Brachid", "name");
}

QString StockSearch::currentBarcode()
{
    return RuleUtil::currentValue(Items, s("Barcode")).toString();
}

bool StockSearch::hasItem()
{
    return Items.isActive() && !Items.isEmpty();
}

void StockSearch::searchItems(const QString& filter, const QString& typed, const QString& follow)
{
    // Set before the search starts: a small table is done within start().
    followTyped_ = typed;
    followField_ = follow;
    itemSearch.start(filter);
}

// The search is stopped and the follow field cleared before the filter goes, so a search for
// earlier text cannot narrow the histories afterwards.
void StockSearch::showAllItems()
{
    itemSearch.stop();
    followField_.clear();
    ItemFilter::showAll(Items);
    if (!Items.isActive())
        Items.open();
}

// Filters on the shared cursor are lifted first, since an item they hide could not be located.
// That happens even for a null Lineno, where the result is false.
bool StockSearch::shareItem(const QVariant& lineno)
{
    Dataset& stock = dm_.Stock;
    ItemFilter::showAll(stock);
    if (!stock.isActive())
        stock.open();
    return !lineno.isNull() && stock.locate(s("Lineno"), lineno);
}

// The given condition is wrapped in parentheses so that an "or" inside it cannot let invoiced
// orders through.
void StockSearch::orders(const QString& filter)
{
    ItemFilter::set(Orderslist, openOrders + s(" and (") + filter + s(")"));
}

void StockSearch::openFromMenu()
{
    // The quantities on order are read from the quotation lines themselves,
    // so the data module's cursor on them is left where its screen put it.
    Items.open();
    // Filtered while closed: read first and filtered after, a history list
    // would read the whole table's newest lines for nothing.
    for (Dataset* ds : {&SalesList, &Purlist, &Orderslist})
        ds->close();
    ItemFilter::showNothing(SalesList);
    ItemFilter::showNothing(Purlist);
    // No row can meet both halves, so the list is empty while still going through orders().
    orders(s("barcode is null and barcode is not null"));
    for (Dataset* ds : {&SalesList, &Purlist, &Orderslist})
        ds->open();
}

// An empty barcode shows nothing, because every barcode contains the empty text and the lists
// would fill with unrelated lines.
void StockSearch::historiesContaining(const QString& barcode)
{
    for (Dataset* ds : {&SalesList, &Purlist, &PurRet, &SalesRet, &PurListNT, &SalesListNT}) {
        ds->setOrder(s("Date DESC"));
        if (barcode.isEmpty())
            ItemFilter::showNothing(*ds);
        else
            ItemFilter::set(*ds, FilterText::contains(s("barcode"), barcode));
    }
}

// Matches the whole barcode, so returns of 1234 do not appear under 123.
void StockSearch::returnsExactly(const QString& barcode)
{
    for (Dataset* ds : {&PurRet, &SalesRet}) {
        ItemFilter::set(*ds, ItemFilter::exactly(s("barcode"), barcode));
        ds->setOrder(s("Date DESC"));
    }
}

void StockSearch::show()
{
    Dataset& item = Items;
    item.open();
    // The first item is made current before the histories are filtered, since they take their
    // barcode from it.
    item.first();
    // The lists are read once, with the filters of the item shown.
    const std::initializer_list<Dataset*> lists{&Purlist, &SalesList, &PurRet, &SalesRet, &PurListNT, &SalesListNT, &Orderslist, &Stores};
    for (Dataset* ds : lists)
        ds->close();
    historiesContaining(hasItem() ? currentBarcode() : QString());
    for (Dataset* ds : lists)
        ds->open();
}

void StockSearch::refresh()
{
    // The running search is completed first, so the rows read again are those of its final filter.
    itemSearch.finish();
    Dataset& item = Items;
    // Reopening loses the current row, so its Lineno is kept and located again at the end.
    const QVariant lineno = RuleUtil::currentValue(item, s("Lineno"));
    reopen(item);
    reopen(dm_.Branch_Stock);
    for (Dataset* ds : {&Purlist, &SalesList, &PurRet, &SalesRet, &PurListNT, &SalesListNT, &Orderslist, &Stores})
        reopen(*ds);
    Purlist.setOrder(s("Date DESC"));
    SalesList.setOrder(s("Date DESC"));
    if (!lineno.isNull())
        item.locate(s("Lineno"), lineno);
}

void StockSearch::close()
{
    showAllItems();
}

void StockSearch::itemCodeChanged(const QString& typed)
{
    // The code is a number, but what is typed is searched for as text, so a
    // quote or an operator finds nothing instead of failing.
    if (typed.isEmpty())
        showAllItems();
    else
        searchItems(FilterText::contains(s("Sub_Catagory_id"), typed));
}

void StockSearch::nameChanged(const QString& typed)
{
    if (typed.isEmpty())
        showAllItems();
    else
        searchItems(FilterText::contains(s("Arabic_Name"), typed));
}

// The histories follow the typed text once the first item listed has it as
// its whole barcode.
void StockSearch::followTyped(const QString& typed, const QString& field)
{
    if (!hasItem())
        return;
    Dataset& item = Items;
    // Only the first item decides. With "123" typed, a first item of 1234 leaves the histories as
    // they were, while a first item of 123 narrows them.
    item.first();
    const QString barcode = currentBarcode();
    if (barcode != typed)
        return;
    // Sales and purchases are matched by containing the text, so they may also list lines of 1234
    // for "123"; orders and returns below take the exact barcode.
    for (Dataset* ds : {&SalesList, &Purlist}) {
        ds->setOrder(s("Date DESC"));
        ItemFilter::contains(*ds, s("barcode"), typed);
    }
    // The tax-free histories follow only a search in the barcode box, not one by substitute.
    if (field == QLatin1String("Barcode")) {
        for (Dataset* ds : {&PurListNT, &SalesListNT}) {
            ds->setOrder(s("Date DESC"));
            ItemFilter::contains(*ds, s("barcode"), typed);
        }
    }
    orders(ItemFilter::exactly(s("barcode"), barcode));
    returnsExactly(barcode);
}

// With partial off nothing happens at all, even for an emptied box; barcodeChanged() differs
// there, handling empty text before it looks at partial.
void StockSearch::substituteChanged(const QString& typed, bool partial)
{
    if (!partial)
        return;
    if (typed.isEmpty()) {
        showAllItems();
        ItemFilter::showNothing(SalesList);
        ItemFilter::showNothing(Purlist);
        orders(s("barcode is null and barcode is not null"));
        return;
    }
    searchItems(FilterText::contains(s("sub1"), typed), typed, s("sub1"));
}

bool StockSearch::lessQty(const QString& typed)
{
    bool ok = false;
    const QString text = typed.trimmed();
    // The plain form with a decimal point is tried before the user's locale, so "1.500" is 1.5
    // everywhere, and "12,5" is accepted where the comma is the decimal sign.
    double limit = text.toDouble(&ok);
    if (!ok)
        limit = QLocale().toDouble(text, &ok);
    // Besides text that is no number, "inf" and "nan" are refused: they convert successfully but
    // cannot stand as a number in the filter. The list then stays as it was.
    if (!ok || !std::isfinite(limit))
        return false;
    // QString::number() writes a point whatever the locale, and 17 digits carry a double without
    // loss, so the limit compared is the one that was read.
    searchItems(s("qty < ") + QString::number(limit, 'g', 17));
    return true;
}

void StockSearch::barcodeChanged(const QString& typed, bool partial)
{
    if (typed.isEmpty()) {
        showAllItems();
        ItemFilter::showNothing(SalesList);
        ItemFilter::showNothing(Purlist);
        orders(s("barcode is null and barcode is not null"));
        return;
    }
    if (!partial)
        return;
    searchItems(FilterText::contains(s("Barcode"), typed), typed, s("Barcode"));
}

void StockSearch::barcodeEnter(const QString& typed)
{
    // An exact match, read at once: the barcode's index serves it.
    itemSearch.stop();
    // Without this, text from an earlier search could still be followed; the histories are set
    // below instead.
    followField_.clear();
    Dataset& item = Items;
    // Closed while the filter changes, so the item is read once, with the new filter.
    item.close();
    ItemFilter::set(item, ItemFilter::exactly(s("Barcode"), typed));
    item.open();
    const bool found = hasItem();
    const QString barcode = currentBarcode();
    // An empty code leaves the two return lists as they are, while the sales and purchase lists
    // below are set in either case.
    if (!typed.isEmpty()) {
        if (found)
            returnsExactly(barcode);
        else
            for (Dataset* ds : {&PurRet, &SalesRet})
                ItemFilter::showNothing(*ds);
    }
    for (Dataset* ds : {&SalesList, &Purlist}) {
        if (found)
            ItemFilter::set(*ds, ItemFilter::exactly(s("barcode"), barcode));
        else
            ItemFilter::showNothing(*ds);
    }
    // Orders are matched by the typed code and not by the item found, so open orders holding a
    // code without an item still show.
    orders(ItemFilter::exactly(s("Barcode"), typed));
}

// Narrows both books' histories, the returns and the open orders to the clicked item's exact
// barcode, replacing whatever filter a search or name box had left.
void StockSearch::itemClicked()
{
    if (!hasItem())
        return;
    const QString barcode = currentBarcode();
    for (Dataset* ds : {&SalesList, &SalesListNT, &Purlist, &PurListNT, &PurRet, &SalesRet})
        ItemFilter::set(*ds, ItemFilter::exactly(s("barcode"), barcode));
    orders(ItemFilter::exactly(s("barcode"), barcode));
}

void StockSearch::supplierChanged(const QString& typed)
{
    historyByName(Purlist, "Suplier_Name", typed);
}

void StockSearch::customerChanged(const QString& typed)
{
    historyByName(SalesList, "Costumer_Name", typed);
}

// This filter replaces the one already on the list, so the barcode condition has to be repeated
// next to the name: typing "ab" on item 123 shows the lines of 123 whose name contains "ab". An
// emptied box shows no lines rather than all lines of the item.
void StockSearch::historyByName(Dataset& list, const char* nameField, const QString& typed)
{
    if (typed.isEmpty() || !hasItem()) {
        ItemFilter::showNothing(list);
        return;
    }
    ItemFilter::set(list, FilterText::contains(s(nameField), typed) + s(" and ")
                              + ItemFilter::exactly(s("barcode"), currentBarcode()));
}

std::optional<PickedItem> StockSearch::picked()
{
    itemSearch.finish();
    if (!hasItem())
        return std::nullopt;
    Dataset& item = Items;
    return PickedItem{item.field(s("Lineno")).asInteger(), currentBarcode(), item.field(s("Arabic_Name")).asString()};
}

// The Lineno is taken before the filter is lifted, because the list read without it need not stand
// on the same item; the item is then located again. On success the shared Stock cursor is moved to
// it as well.
std::optional<PickedItem> StockSearch::select()
{
    itemSearch.finish();
    Dataset& item = Items;
    const QVariant lineno = RuleUtil::currentValue(item, s("Lineno"));
    showAllItems();
    if (lineno.isNull() || !item.locate(s("Lineno"), lineno))
        return std::nullopt;
    shareItem(lineno);
    return picked();
}

// The result tells only that the user has the right; it is true even when the list holds no item
// to share.
bool StockSearch::details(Prompter& prompter)
{
    if (!Session::hasRight(s("stock"))) {
        prompter.info(s("You cannot enter to Item Details"));
        return false;
    }
    itemSearch.finish();
    shareItem(RuleUtil::currentValue(Items, s("Lineno")));
    return true;
}

bool StockSearch::substitutes()
{
    itemSearch.finish();
    // Without an item of the list the window would add to whichever item
    // the shared dataset happens to stand on.
    return hasItem() && shareItem(RuleUtil::currentValue(Items, s("Lineno")));
}

// Works on the data module's cursors, which are read again before the invoice is located. A null
// id returns before any of them is touched, while an id that is not found returns None after they
// have been reopened.
DocumentWindow openPurchaseInvoice(DataModule& dm, const QVariant& invoice, bool taxFree)
{
    if (invoice.isNull())
        return DocumentWindow::None;
    Dataset& header = taxFree ? dm.Purchase_MainNT : dm.Purchase_Main;
    Dataset& lines = taxFree ? dm.PurchasesNT : dm.Purchases;
    reopenInvoice(header, lines, "Purchase_Main_Id");
    header.last();
    if (!header.locate(s("Purchase_Main_Id"), invoice))
        return DocumentWindow::None;
    return taxFree ? DocumentWindow::TaxFreePurchase : DocumentWindow::PurchaseInvoice;
}

DocumentWindow openSalesInvoice(DataModule& dm, const QVariant& invoice, bool taxFree)
{
    if (invoice.isNull())
        return DocumentWindow::None;
    Dataset& header = taxFree ? dm.Sales_MainNT : dm.Sales_Main;
    Dataset& lines = taxFree ? dm.Sales_DetailsNT : dm.Sales_Details;
    // The filters are lifted while header and lines are closed, so one left by another screen
    // cannot hide the invoice and the header is read only once.
    reopenInvoice(header, lines, "Sales_Main_Id", [&] {
        ItemFilter::showAll(dm.Stock);
        ItemFilter::showAll(header);
    });
    (taxFree ? dm.StockSubSalesNT : dm.StockSubSales).open();
    if (!header.locate(s("Sales_Main_Id"), invoice))
        return DocumentWindow::None;
    // The setup decides between the counter and the invoice window. Tax-free sales have no counter
    // window, so there the answer is None, although the cursors already stand on the invoice.
    const bool counterScreen = Setup::sellsAtCounter(dm);
    if (taxFree)
        return counterScreen ? DocumentWindow::None : DocumentWindow::TaxFreeSales;
    return counterScreen ? DocumentWindow::CounterSale : DocumentWindow::SalesInvoice;
}

DocumentWindow StockSearch::openDocument(History list)
{
    DataModule& dm = dm_;
    // The document of the chosen line; null when there is none or the user
    // may not open its screen.
    auto chosen = [](const char* right, Dataset& ds, const char* field) {
        // A missing right gives the same null as a missing line, so the callers need one test for
        // both and no document is opened.
        return Session::hasRight(s(right)) ? RuleUtil::currentValue(ds, s(field)) : QVariant();
    };

    switch (list) {
    case History::Purchase:
    case History::PurchaseNT: {
        const bool taxFree = list == History::PurchaseNT;
        return openPurchaseInvoice(dm, chosen("Purchase", taxFree ? PurListNT : Purlist, "Purchase_Main_ID"), taxFree);
    }
    case History::Sales:
    case History::SalesNT: {
        const bool taxFree = list == History::SalesNT;
        return openSalesInvoice(dm, chosen("Sales", taxFree ? SalesListNT : SalesList, "Sales_Main_Id"), taxFree);
    }
    case History::Orders: {
        const QVariant order = chosen("Orders", Orderslist, "Demand_Main_ID");
        if (order.isNull())
            return DocumentWindow::None;
        // Both quotation cursors are read again before the header is located. The line's
        // Demand_Main_ID is matched against the header's Demand_id.
        reopen(dm.Orders_Main);
        reopen(dm.Orders_Details);
        dm.Orders_Main.locate(s("Demand_id"), order);
        return DocumentWindow::Quotation;
    }
    }
    // Reached only for a value outside the cases above, each of which returns.
    return DocumentWindow::None;
}
