#pragma once

#include "report.h"

#include <QHash>
#include <QString>

class DataModule;
class Dataset;
class Prompter;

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

// A double-click on a store by the caller code in `Edit1`; true when the
// store was picked and the screen closes.
bool pick(DataModule& dm, const QString& callerCode);

// The columns the check boxes switch on.
struct ReportColumns {
    bool qty = true;
    bool price = true;
    bool amount = true;
};
// "Stores Report": the stock rows shown for the current store.
Report stockReport(DataModule& dm, const ReportColumns& columns);

} // namespace StoreFile

// The line store picker `TStores`: `Branch_Stock` as the caller filtered it,
// one row per store that holds the item.
namespace StorePicker {

inline constexpr auto Idle = "0";

// What a caller does before showing the picker for its line's item.
void showItem(DataModule& dm, const QString& barcode);
// The workstation's default store becomes the current row when it holds the item.
void preselect(DataModule& dm);
// Enter or double-click: true when the caller's line took the store (the
// code then returns to "0" and the picker closes).
bool pick(DataModule& dm, const QString& callerCode);
// Store names by code. A store row's own `storename` is written by some
// postings only, so the list and the pick name the store from `Branch`.
QHash<qint64, QString> storeNames(DataModule& dm);
// `Qty2` is shown only while the tax-free book is on.
bool showsTaxFreeQty(DataModule& dm);

} // namespace StorePicker

// The purchase store picker `TFrmStoresSelection` over `Branch`.
namespace StoreSelection {

// The workstation's default store becomes the current row.
void preselect(DataModule& dm);
// Enter or double-click: true when the caller's line took the store.
bool pick(DataModule& dm, const QString& callerCode);

} // namespace StoreSelection
