#pragma once

#include "document.h"

#include <QString>
#include <QVariant>
#include <optional>

class DataModule;
class Prompter;
struct NewItemLine;

// What the quotation screen does to the quotation on it: starting one, its
// customer, its lines (from the item list, by item code or serial number),
// their VAT and stores, locking, deleting, and finding quotations. The
// current quotation is the current row of the data module's `Orders_Main`,
// its lines those of `Orders_Details` and the current line's serial numbers
// those of `StockSubOrders`; the data module's quotation rules compute every
// amount when a row is stored.
class Quotation : public Document {
public:
    Quotation(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    static const QString CashCustomer;

    // The serial numbers in stock under the serial box, this customer's
    // earlier sales of the current line's item and the other open quotations
    // of it: lists of their own, so that nothing here moves another screen's
    // cursor.
    Dataset serialChoices;
    Dataset customerSales;
    Dataset otherQuotations;
    Dataset storeStock;  // the current line's item in each store

    // ------------------------------------------------------------ the quotation

    // Opened from the main menu: the open quotations, at the last one.
    void openFromMainMenu() override;

    bool locked() const;    // `Print` = 1
    bool finished() const;  // `Send` = 1
    // Lines are typed into only while neither.
    bool readOnly() const override { return locked() || finished(); }
    // The cash customer's quotation (`Costumer_Id` 0 or empty).
    bool cashCustomer() const;

    // "&New Order": a cash quotation of today on the counter cash account,
    // stored at once.
    qint64 newQuotation();

    // ------------------------------------------------------------ customer

    // The party picked in the customer list (`AccountsList.Id`) becomes the
    // quotation's customer; the lines follow, their prices stay.
    bool chooseCustomer(qint64 partyId);
    // "X": after the question, back to the cash customer.
    bool switchToCash();

    // ------------------------------------------------------------ lines

    // A double click or Enter on the item list: the item (`Stock.Lineno`)
    // as a new line priced by the customer's price list. A locked
    // quotation refuses it without a word.
    Result addItem(qint64 itemKey) override;
    // Enter in the code box: the item of the list whose code is exactly
    // the typed one, else "Item not found".
    Result addByCode(const QString& typed);
    // "Replace with Selected": after the question, the current line takes
    // the chosen item of the list.
    Result replaceWithChosenItem();
    // The item card's new item ("Ord") as a line of the card's quantity.
    bool addNewItem(const NewItemLine& item);
    // The find box: the line of this item code, else "Item not found".
    bool findLine(const QString& typed);

    // Typing in the serial box: the numbers in stock that hold the text.
    bool filterSerials(const QString& typed);
    // Enter in the serial box: a number in stock onto the line of its item,
    // made when the quotation has none.
    Result addSerial(const QString& typed);
    // The panel's add button: the number onto the current line.
    Result addSerialToLine(const QString& typed);
    // "Add New": a number of the current line's item put into stock.
    Result addSerialToStock(const QString& typed);
    // "Delete" in the serial panel: after the question, the current serial
    // row; the line's quantity follows.
    bool deleteSerial();

    // "Del": after the question, the current line and its serial numbers.
    bool deleteLine();
    // Up in the line grid, or Down on its last line: a line without item
    // code is deleted, without a question, and the line above becomes
    // current. False when the line stays (it has a code, Down is not on the
    // last line, or the quotation is locked or finished).
    enum class LineExit { Up, DownFromLast };
    bool leaveLine(LineExit exit);
    // "Del All": after the question, every line and serial number.
    bool deleteAll();
    // "Delete Order": a quotation without lines, after the question.
    bool deleteQuotation();

    // "VAT +": every line takes its item's rate; "VAT -": every line 0.
    bool vatPlus();
    bool vatMinus();
    // "Change store": every line onto the store, each taking the item's
    // location there.
    bool changeStore(qint64 storeId, const QString& storeName);
    // A double click on the store list: the current line onto that store.
    bool takeStore(qint64 storeId, const QString& storeName, const QString& location);

    // The side lists for the current line's item.
    void showLineHistory();
    // The current line's item as the item table holds it now: on hand, cost,
    // sales price and `sub1`; nothing without a line or item.
    std::optional<QVariantList> currentLineItem();

    // ------------------------------------------------------------ lock

    // "Lock": after the question, locked. On a locked quotation: false, the
    // screen asks for the password.
    bool lock();
    // "Ok" in the password box: the user's own password unlocks.
    bool unlock(const QString& password);

    // ------------------------------------------------------------ search

    // The radio group: open ("Remaining Quotations") or finished quotations.
    void showFinished(bool finished);
    bool showingFinished() const { return showFinished_; }
    // Typing a customer name in the search box.
    void filterByCustomer(const QString& typed);
    // Enter in the number box: moves to that quotation of the list, else
    // "Order not FounD".
    bool findQuotation(const QString& typed);
    // "Refresh": everything read again, back on the same quotation.
    void refresh();
    // "::": every listed quotation's lines marked invoiced as their header is
    // sent, or not.
    bool markInvoicedAsSent();

    // ------------------------------------------------------------ payment

    // "Payment": a receipt voucher ("ORD") for a cash quotation's
    // outstanding amount. The voucher's number; 0 for a named customer's
    // quotation (nothing happens) or when it could not be made.
    qint64 payment();

private:
    DataModule& dm_;
    bool showFinished_ = false;
    QString customerText_;

    bool insertItemLine(qint64 itemKey);
    void fillFromItem(const QVariantList& item);
    void putSerialOnLine(const QVariant& barcode, const QString& number);
    void customerOnLines(const QVariant& id, const QVariant& name);
    void sumAfterRemovedLine();
    QString listFilter() const override;
    void applyListFilter();
    void followHeader() override;
    QString storeName(const QVariant& storeId);
};
