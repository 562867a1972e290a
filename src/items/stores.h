#pragma once

#include "dataset.h"
#include "report.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class DataModule;
class Dataset;
class Prompter;

// A store a picker hands back to the screen that opened it; the caller
// writes it into its own document.
struct StoreChoice {
    qint64 store = 0;    // Brachid
    QString name;        // the store's name in `Branch`
    QVariant location{}; // where the store keeps the item; null when unknown
};

// The store file over `Branch`, with the chosen store's stock (`Branch_Stock`)
// and serials (`BranchStockSub`). The stock cursor is shared: every step
// here sets the filter it relies on.
namespace StoreFile {

// On showing: both lists read again without filters, the first store
// current and its stock and serials shown.
void prepare(DataModule& dm);
// The current store's stock ("branchid=" + its code), then its serials.
void showStock(DataModule& dm);
// The serials of the current stock row (same barcode and store).
void showSerials(DataModule& dm);
// "Search by Part No": the current store's rows whose barcode holds the text.
void search(DataModule& dm, const QString& typed);
// A click on a column title: descending unless the current order already is.
QString orderAfterClick(const QString& currentOrder, const QString& field);
void sortBy(Dataset& stock, const QString& field);

// "Add Store": true when a store was added (the box is then emptied).
bool addStore(DataModule& dm, const QString& typed);
// "&New": a new store row for the user to name in the list.
void newStore(DataModule& dm);
// "&Delete": refused while the store holds stock rows, whatever the search
// box shows; true when the store was deleted.
bool remove(DataModule& dm, Prompter& prompter);
// "&Exit" and every other way of closing.
void close(DataModule& dm);

// "Update Prices": every store row of an item takes the item's cost.
void updatePrices(DataModule& dm, Prompter& prompter);

// A double-click on a store by the caller code in `Edit1`: the current
// store when the code is "Inv" (the store file then closes), nothing
// otherwise.
std::optional<StoreChoice> pick(DataModule& dm, const QString& callerCode);

// The columns the check boxes switch on.
struct ReportColumns {
    bool qty = true;
    bool price = true;
    bool amount = true;
};
// "Stores Report": the stock rows shown for the current store.
Report stockReport(DataModule& dm, const ReportColumns& columns);

} // namespace StoreFile

// The stores as (code, name), by code, for lists that offer them.
QList<std::pair<qint64, QString>> storesByCode(DataModule& dm);

// The line store picker `TStores`: the stores holding the caller's item,
// on a cursor of its own, so that opening it leaves the store file's view
// of `Branch_Stock` alone.
class StorePicker {
public:
    static constexpr auto Idle = "0";

    explicit StorePicker(DataModule& dm);

    Dataset rows;  // Branch_stock of the item, one row per store

    // Lists the stores holding the item with this barcode.
    void showItem(const QString& barcode);
    // The workstation's default store becomes the current row when it holds the item.
    void preselect();
    // Enter or double-click: the current row's store for the codes the
    // picker answers ("Sal", "SalNT"), nothing for any other code.
    std::optional<StoreChoice> pick(const QString& callerCode);
    // Store names by code. A store row's own `storename` is written by some
    // postings only, so the list and the pick name the store from `Branch`.
    QHash<qint64, QString> storeNames();
    // `Qty2` is shown only while the tax-free book is on.
    bool showsTaxFreeQty();

private:
    DataModule& dm_;
};

// The purchase store picker `TFrmStoresSelection`: the stores, on a cursor
// of its own.
class StoreSelection {
public:
    explicit StoreSelection(DataModule& dm);

    Dataset stores;  // Branch

    // The stores read again, the workstation's default store current.
    void preselect();
    // Enter or double-click: the current store for the codes the picker
    // answers ("Pur", "PurNT"), with its location of the caller's item
    // when the store holds it; nothing for any other code.
    std::optional<StoreChoice> pick(const QString& callerCode, const QString& itemBarcode);

private:
    DataModule& dm_;
};
