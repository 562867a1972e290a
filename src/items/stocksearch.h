#pragma once

#include "dataset.h"

#include <QString>
#include <functional>

class DataModule;
class Prompter;
class QWidget;

// Screens that the item search opens or writes into but that other parts of
// the program build. Each entry does nothing until that screen sets it; the
// data it needs (the document's header and lines, the chosen barcode) is
// current on the data module's datasets or passed in when it is called.
// A screen that is not kept on top itself gets the window it was asked from
// (`opener`, may be null), so that it comes up in front of the item search,
// which is.
struct StockSearchTargets {
    std::function<void(QWidget* opener)> purchaseInvoice;  // TPurchasing, on `Purchase_Main`'s current invoice
    std::function<void(QWidget* opener)> taxFreePurchase;  // TPurchasingNt, on `Purchase_MainNT`
    std::function<void()> salesInvoice;         // TSales, "C-Price" checked, on `Sales_Main`
    std::function<void()> counterSale;          // TInvoice_Cash, modally, on `Sales_Main`
    std::function<void()> taxFreeSales;         // TSalesNt, "C-Price" checked, on `Sales_MainNT`
    std::function<void()> orders;               // TOrders, modally, on `Orders_Main`
    // "pos": the point-of-sale barcode box `Edit2` gets the barcode, its add
    // button `SpeedButton1` is pressed and the box takes the focus.
    std::function<void(const QString& barcode)> counterBarcode;
    // "stock_rep": the stock report menu's item box `Edit1`.
    std::function<void(const QString& barcode)> stockReportItem;
    // "Item Flow": the movement screen for the item, both dates today.
    std::function<void(const QString& barcode, const QString& name, QWidget* opener)> itemFlow;
};
StockSearchTargets& stockSearchTargets();

// Makes the invoice current (headers and lines read again without filters)
// and shows its screen through the targets above; false when it is not found.
bool openPurchaseInvoice(DataModule& dm, const QVariant& invoice, bool taxFree = false, QWidget* opener = nullptr);
bool openSalesInvoice(DataModule& dm, const QVariant& invoice, bool taxFree = false);

// The item search and picker: the shared `Stock` filtered by its boxes, and
// the current item's purchase, sales, return and open-order history and its
// quantities per store.
class StockSearch {
public:
    explicit StockSearch(DataModule& dm);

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
    // Closing: the caller code goes and the item list shows every item.
    void close();

    // The item list's boxes; an empty box shows every item.
    void itemCodeChanged(const QString& typed);
    void nameChanged(const QString& typed);
    void substituteChanged(const QString& typed, bool partial);
    // "Less Qty" ":::": false (nothing changes) unless the box holds a number.
    bool lessQty(const QString& typed);
    void barcodeChanged(const QString& typed, bool partial);
    void barcodeEnter(const QString& typed);
    // A mouse click on an item: the histories follow it.
    void itemClicked();
    // The search boxes above the purchase and sales histories.
    void supplierChanged(const QString& typed);
    void customerChanged(const QString& typed);

    // The caller code's write-back; true when the window closes.
    bool select(const QString& callerCode);
    // The item file card that asked for a main item ("stock_mainitem").
    void rememberCardItem(qint64 lineno) { cardItem_ = lineno; }

    // "Details": true when the user may open the item file on the item.
    bool mayShowDetails(Prompter& prompter);

    // Double-click on a history line: its document's screen, in front of
    // `opener`, only for a user with the right that shows that screen's menu
    // entry. True when shown.
    bool openDocument(History list, QWidget* opener = nullptr);

private:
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
    qint64 cardItem_ = 0;
};
