#pragma once

#include "dataset.h"
#include "steppedsearch.h"

#include <QString>
#include <optional>

class DataModule;
class Prompter;

// An item picked in the item search, handed to the screen that asked for it.
struct PickedItem {
    qint64 lineno = 0;  // the item's key in `Stock`
    QString barcode;
    QString name;  // Arabic_Name
};

// The window that shows a document the item search has made current; other
// parts of the program build these windows.
enum class DocumentWindow {
    None,             // not found, or not for this user
    PurchaseInvoice,  // TPurchasing, on `Purchase_Main`'s current invoice
    TaxFreePurchase,  // TPurchasingNt, on `Purchase_MainNT`
    SalesInvoice,     // TSales, "C-Price" checked, on `Sales_Main`
    TaxFreeSales,     // TSalesNt, "C-Price" checked, on `Sales_MainNT`
    CounterSale,      // TInvoice_Cash, modally, on `Sales_Main`
    Quotation,        // TOrders, on `Orders_Main`
};

// Makes the invoice current (headers and lines read again without filters)
// and says which window shows it; None when it is not found.
DocumentWindow openPurchaseInvoice(DataModule& dm, const QVariant& invoice, bool taxFree = false);
DocumentWindow openSalesInvoice(DataModule& dm, const QVariant& invoice, bool taxFree = false);

// The item search and picker: the items filtered by its boxes, and the
// current item's purchase, sales, return and open-order history and its
// quantities per store.
class StockSearch {
public:
    explicit StockSearch(DataModule& dm);

    // The items listed: a list of its own on the item table, in key order,
    // so that searching here moves no other screen's item. "Select" and
    // "Details" put the shared `Stock` on the chosen item.
    Dataset Items;
    // Fills Items as the boxes are typed into, without holding up the keys
    // typed meanwhile; what takes the list's row finishes it first.
    SteppedSearch itemSearch;

    // The history lists, read-only; other screens filter `SalesList` too.
    Dataset Purlist;      // Purchase_Detial
    Dataset SalesList;    // Sales_Detial
    Dataset PurRet;       // Purchase_Detial_Return
    Dataset SalesRet;     // Sales_Detial_Return
    Dataset PurListNT;    // Purchase_DetialNT
    Dataset SalesListNT;  // Sales_DetialNT
    Dataset Orderslist;   // Deman_Detail lines not yet invoiced
    Dataset Stores;       // Branch_stock of the current item

    enum class History { Purchase, PurchaseNT, Sales, SalesNT, Orders };

    // The menu's "Stock Enquiry": the lists read again, the sales, purchase
    // and open-order lists empty until an item is chosen.
    void openFromMenu();
    // Showing the window: the first item current and the histories on it.
    void show();
    // "Refresh": everything read again, back on the same item.
    void refresh();
    // Closing: the search dropped, the item list shows every item.
    void close();

    // The item list's boxes; an empty box shows every item. A text is
    // searched for in slices (itemSearch); the histories that follow the
    // typed barcode or substitute follow it when its search is done.
    void itemCodeChanged(const QString& typed);
    void nameChanged(const QString& typed);
    void substituteChanged(const QString& typed, bool partial);
    // "Less Qty" ":::": false (nothing changes) unless the box holds a number.
    bool lessQty(const QString& typed);
    void barcodeChanged(const QString& typed, bool partial);
    void barcodeEnter(const QString& typed);
    // A mouse click on an item: the histories follow it, the item as the
    // list shows it.
    void itemClicked();
    // The search boxes above the purchase and sales histories.
    void supplierChanged(const QString& typed);
    void customerChanged(const QString& typed);

    // The current item of the list, once its search is done.
    std::optional<PickedItem> picked();
    // "Select": the item list shows every item again, back on the chosen
    // item, which is handed back; the shared `Stock` shows every item and
    // stands on it (the report menus and the item card read it there). None
    // when the list is empty.
    std::optional<PickedItem> select();

    // "Details": true when the user may open the item file, whose card
    // (the shared `Stock`) then stands on the current item.
    bool details(Prompter& prompter);
    // "Substitute": the shared `Stock` on the current item, which the
    // substitutes window shows and adds to; false when the list has none.
    bool substitutes();

    // Double-click on a history line: its document made current, for a user
    // with the right that shows that screen's menu entry; the window that
    // shows it.
    DocumentWindow openDocument(History list);

private:
    // The item list filtered in slices; `follow` names the box whose text the
    // histories follow once the first item found has it as its barcode.
    void searchItems(const QString& filter, const QString& typed = {}, const QString& follow = {});
    void showAllItems();
    // The shared `Stock`, unfiltered, on the item; false when it is gone.
    bool shareItem(const QVariant& lineno);
    void historiesContaining(const QString& barcode);
    void returnsExactly(const QString& barcode);
    void followTyped(const QString& typed, const QString& field);
    // The current item's lines of a history whose name holds what was typed;
    // none while the box is empty.
    void historyByName(Dataset& list, const char* nameField, const QString& typed);
    QString currentBarcode();
    bool hasItem();
    void orders(const QString& filter);

    DataModule& dm_;
    QString followTyped_;  // what the running search's histories follow
    QString followField_;
};
