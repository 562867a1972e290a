#pragma once

#include "dataset.h"
#include "report.h"

#include <QByteArray>
#include <QString>

class DataModule;
class Prompter;

// Filters that the item lists' search boxes put on a dataset. Typed text
// always goes in as a literal, so quotes, `*`, `%` and operators in it are
// searched for as they stand.
namespace ItemFilter {

// "[Field]  like '*typed*'"; an empty box shows every row again.
void contains(Dataset& ds, const QString& field, const QString& typed);
// "[Field] = 'value'": one exact value, letter case aside.
QString exactly(const QString& field, const QString& value);
void set(Dataset& ds, const QString& filter);
void showAll(Dataset& ds);
// A list left empty until an item is chosen.
void showNothing(Dataset& ds);
// A drop-down list of matches: the rows of the filter while something is
// typed (true), closed when the box is emptied (false).
bool showMatches(Dataset& list, const QString& typed, const QString& filter);

} // namespace ItemFilter

// The item file: the card on the current row of the shared `Stock`, the
// lists of all items, of a category and of a manufacturer, and the actions
// on them.
namespace ItemFile {

struct Totals {
    double qty = 0;
    double cost = 0;
};

struct CatagoryTotals {
    double cost = 0;  // (Qty + Qty2) x cost price, as the category list shows
    double qty = 0;
    double qty2 = 0;
    double both = 0;
};

// Showing the screen: the serial lists read again, the item filter removed
// and the totals of the items in stock; the card stays on its item.
Totals prepareShow(DataModule& dm);
// The menu's "Item File": the items and their serials read again.
void openFromMenu(DataModule& dm);
// The sums of Qty and Qty x cost price over items with a quantity.
Totals allItemsTotals(DataModule& dm);
// Closing the screen removes the filters of the item and category lists.
void close(DataModule& dm);

// The "All Items" search boxes.
void searchName(DataModule& dm, const QString& typed);
void searchBarcode(DataModule& dm, const QString& typed);

// The current category's items (`Stock2`), summed.
CatagoryTotals catagoryTotals(DataModule& dm);
// A click on a manufacturer: the item list shows its items in stock.
Totals showManufacturer(DataModule& dm);
void leaveManufacturer(DataModule& dm);

// "Save": stores a pending edit, then "Saved "; true when the item is stored
// as the card shows it. A card without an item, or an edit a rule abandoned,
// is not reported as saved.
extern const QString NoItemToSave;
bool save(DataModule& dm, Prompter& prompter);
void cancel(DataModule& dm);
// "Exit": refused while the card is being edited.
bool canExit(DataModule& dm, Prompter& prompter);

// "Transfer Qty ": one unit of the main item named by the card item's
// `Maib_Code` becomes `mainitemqty` units of the card item.
bool openPack(DataModule& dm, Prompter& prompter);

// "Delete Item": only an item with nothing in stock, taxed or tax-free.
bool deleteItem(DataModule& dm, Prompter& prompter);

// The card's serial list. A number already in stock (on any item, letter
// case aside) is refused with SerialInStock.
extern const QString SerialInStock;
bool addSerial(DataModule& dm, Prompter& prompter, const QString& typed);
bool deleteSerial(DataModule& dm, Prompter& prompter);

// "Upload Picture" with the chosen file's bytes.
void setPicture(DataModule& dm, const QByteArray& picture);

// The item search's pick for the card: the item remembered by `cardLineno`
// gets the current item as its main item, and becomes current again.
void chooseMainItem(DataModule& dm, qint64 cardLineno);

// "Export": the item list as a workbook, items in stock only unless
// `allItems`; the cost columns for users who may see cost prices. The
// filter stays on the item list until the screen closes.
void exportWorkbook(DataModule& dm, const QString& path, bool allItems, bool withCost);

// The filters of the printed lists.
QString printFilter(bool taxFree, const QString& typedName);
QString priceListFilter(qint64 catagory);  // catagory 0: every item in stock
QString catagoryFilter(bool selected, qint64 catagory, bool lessQty, bool taxFree, double limit);
QString manufacturerFilter(bool selected, qint64 manufacturer, bool inStockOnly);

} // namespace ItemFile

// The printed lists of the item file, each over its own item query so the
// card and lists keep their rows.
class ItemLists {
public:
    explicit ItemLists(DataModule& dm);

    Dataset items;

    struct PriceColumns {
        bool retail = true;
        bool wholesale = true;
        bool quantity = true;
    };

    // The stock list (`TStockRepall`) of the items `filter` selects, by
    // barcode: quantity, value and age; the tax-free layout shows both books'
    // quantities instead. Cost columns only for users who may see cost prices.
    Report stockList(const QString& filter, bool taxFree, bool withCost);
    // The stock by category (`TStockrep_catagory`), each category summed.
    Report catagoryList(const QString& filter, bool withCost);
    // One line per category (`Tstocktotla`): quantity and its value at cost,
    // sales and wholesale prices.
    Report catagoryTotals(bool withCost);
    // The stock by manufacturer: the details (`TRep_stock_Menufacturer`) or
    // the short list (`TRep_stock_Menufacturer2`).
    Report manufacturerList(const QString& filter, bool details, bool withCost);
    // The price list (`TRep_Pricelist`), grouped by category; each ticked
    // column group prints with its sums.
    Report priceList(const QString& filter, const QString& order, const PriceColumns& columns);
    // "Report with Pictures": the current category's items (`Stock2`) two
    // to a line, each with its picture, name and sales price.
    Report catagoryPictures();
    // "Stock Aging" (`TStockRepAging`): the items in stock, the longest since
    // their last purchase first, with their days and value at cost.
    Report stockAging();
    // "Stock Serial/IMEI" (`TRepStockSub`): the serial numbers in stock per
    // item, with each item's and the whole stock's cost.
    Report serialStock();

    Dataset serials;

private:
    void select(const QString& filter, const QString& order);
    QString companyName() const;
    DataModule& dm_;
};
