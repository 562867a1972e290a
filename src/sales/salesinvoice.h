#pragma once

#include "salesposting.h"
#include "salesunposting.h"

#include "costcentres.h"

#include "document.h"

#include <QString>
#include <QVariant>
#include <QList>
#include <utility>
#include <optional>

class Connection;
class QDate;
class DataModule;
class Dataset;
class Prompter;

// What a sales invoice screen does to the invoice on it: starting one,
// its customer and header, finding invoices, and its lines (by barcode,
// serial number or ledger account). The screen's current invoice is the
// current row of the book's header dataset, its lines those of its line
// dataset, the current line's serials those of its serial dataset; every
// amount is computed by the data module's sales rules when a row is stored.
//
// This workstation (`CompanyLoc.POSName`) sees its own invoices: its list
// is `Sales_Main` filtered on `computer_id`; only "Show All Invoice" widens
// it. Both books keep their serial numbers in `StockSubSales`, so every
// delete of serials here names the book (SalesBooks::ownSerials).
class SalesInvoice : public Document {
public:
    // `book`: the taxed invoices (`Sales_Main`, "Sales Invoice") or the
    // tax-free twin (`Sales_MainNT`, "Sales NT"); everything below works on
    // that book's tables and datasets.
    SalesInvoice(DataModule& dm, Prompter& prompter, SalesBook book = SalesBook::Taxed);
    static DocumentShape shapeOf(DataModule& dm, SalesBook book);
    SalesBook book() const { return book_.kind; }

    // The type-ahead panels' own lists (serial numbers in stock, ledger
    // accounts with their group; the items are the document's
    // `itemChoices`), so that searching here leaves the item file's, the
    // stock search's and the other screens' lists and cursors where they
    // stand. Closed until something is typed.
    Dataset serialChoices;
    Dataset accountChoices;

    // ------------------------------------------------------------ the list

    int workstation() const;       // CompanyLoc.POSName
    QString workstationFilter() const;  // "computer_id = 1"
    // This workstation's invoices, moved to the last one.
    void openWorkstationList();
    // The invoice datasets read again, on the invoice when it is in the list.
    bool standOn(qint64 invoice) override;

    // "Invoice No" box: the invoice alone, when it is one of this
    // workstation's; otherwise "Invoice No. incorrect" and the workstation's
    // list at its last invoice.
    bool findInvoice(const QString& typed);
    // "Order No" box: the invoice of the list with that order number.
    bool findOrder(const QString& typed);
    // "Show All Invoice": every workstation's invoices, at the last one.
    void showAllInvoices();

    // ------------------------------------------------------------ the screen

    // Opened from the main menu: the item list whole, whatever another
    // screen left on it, and this workstation's invoices at the last one.
    void openFromMainMenu() override;
    // Each time the screen shows: the lists it shows read again and the
    // user's own row current in `Users`.
    void openScreenLists();
    // "Change Store"'s list: (code, name) by code.
    QList<std::pair<qint64, QString>> stores();
    // The item of the current line for the item box: barcode, stock qty,
    // sales price, cost, location, sub1 as the item table holds them now;
    // nothing for a ledger account line.
    std::optional<QVariantList> currentLineItem();

    // ------------------------------------------------------------ F1

    enum class NewInvoice { Reused, Created, Refused };
    // Re-uses this workstation's last invoice while it has no lines;
    // otherwise stores a new header at once (the customer balances are
    // rebuilt first) and stays on it, whatever other workstations add
    // meanwhile. Created: the account list is ready for the customer search
    // that follows (as openCustomerSearch() leaves it); Refused: the rules
    // refused the new header.
    NewInvoice newInvoice();

    // ------------------------------------------------------------ customer

    // F3: false on a posted invoice (nothing happens); otherwise the account
    // list shows the customers.
    bool openCustomerSearch();
    // Typing in the search boxes of the customer panel.
    void filterCustomersByName(const QString& typed, bool allAccounts);
    void filterCustomersByMobile(const QString& typed);
    // The current `AccountsList` row becomes the invoice's customer, its
    // lines follow. False with "Account has been deleted from Chart of
    // Accounts" when its ledger account is gone.
    bool chooseCustomer();
    // "Cash Invoice": after the question, back to the counter's cash customer.
    bool switchToCash();
    // The salesman picker's choice.
    bool setSalesman(qint64 salesmanId);

    // Header boxes.
    bool setPaymentKind(int cash);     // 0 cash, 1 credit, 2 card
    bool setVatType(int nonTaxInv);    // 0 default, 1 zero rated, 2 out of scope
    // Enter in "Discount": the totals recomputed with the new extra discount.
    bool setDiscount(double otherDiscount);
    bool setRoundOff(double roundOff);
    // The header's dates; nothing on a posted invoice or when unchanged.
    bool setDate(const QDate& date);
    bool setDueDate(const QDate& date);
    // A box of the current line (`BoxNo`, `Remarks`) left after a change:
    // what was typed is stored, as storeHeaderText() stores a header box.
    bool storeLineText(const QString& field, const QString& text);

    // ------------------------------------------------------------ lines

    // Enter in the item search box.
    Result addByBarcode(const QString& typed);
    // The item-line routine, for the item with this `Stock` key: a line
    // priced by the customer's price list (or his last price). The item
    // panel's current row comes here too (addChosenItem()).
    Result addItem(qint64 itemKey) override;
    // Enter in the serial box.
    Result addSerial(const QString& number);
    // The serial routine: the number onto the current line.
    Result addSerialToLine(const QString& number);
    // Serial panel: "Add New" puts a number of the current line's item into
    // stock, "Delete" removes the current number from the line.
    bool addSerialToStock(const QString& number);
    bool deleteSerial();
    // Serial panel's import: the numbers of "SerialIMEI.xls" in the folder.
    // The number of serials added.
    int importSerials(const QString& folder);
    // A service or income line booked to the ledger account with this
    // `Sub_Accounts.Lineno`.
    Result addAccountLine(qint64 accountLineno);
    // "&Del One".
    bool deleteLine();
    // "Change Store": every line onto this store.
    bool changeStore(qint64 storeId, const QString& storeName);
    // "Search by code".
    bool findLine(const QString& barcode);
    // The cost-centre picker's choice onto the current line.
    bool setLineCostCentre(const CostCentres::Centre& centre);

    // The type-ahead panels under the item, serial and account boxes: the
    // panel's list filtered on what is typed (items by name or barcode,
    // serials in stock, ledger accounts by title); false when the box is
    // empty: the list closes with the panel.
    bool filterItems(const QString& typed);
    bool filterSerials(const QString& typed);
    bool filterAccounts(const QString& typed);
    // The current row of the item panel in place of the current line's item
    // ("Replace with Selected"); the account panel's current account as a
    // service line.
    SalesLinesResult replaceWithChosenItem();
    Result addChosenAccount();
    // "Create &Item" opens the quick item dialog on an open invoice only.
    bool canCreateItem() const;

    // ------------------------------------------------------------ posted invoices

    // "&Edit Invoice", its password box and "Del All" on the invoice shown.
    SalesEditStart startEdit();
    SalesUnpostResult unpost(const QString& password);
    SalesLinesResult deleteAll();
    // ------------------------------------------------------------ line grid keys

    // The line grid's columns, in order.
    enum LineColumn { ColNo, ColBarcode, ColName, ColQty, ColPrice, ColPriceVat, ColTotal, ColVatPercent, ColVat, ColNet,
                      ColStore, ColCostCenter, ColOrder, LineColumns };
    struct GridMove {
        int row = 0;
        int column = 0;
        bool askStore = false;    // the store picker opens first (`Company.AskStores`)
        bool itemSearch = false;  // the line is done: the item search box, emptied, takes the next scan
    };
    // Enter in the line grid's cell at row/column (Shift+Enter: backwards).
    // `typed`: the key ended typing into that cell. The cell the grid moves
    // to, or the item search box; the line left and the line reached are
    // stored, a line reached on its barcode takes its item's data.
    GridMove gridEnter(int row, int column, bool backwards, bool typed);

    // The unit price of an item line for the invoice's customer: the price
    // list, then (with `Company.lastsalesprice`) his most recent price.
    double priceFor(qint64 customerId, const QString& barcode, const QVariantList& itemPrices);
    // The customer's most recent line of exactly this barcode, read now;
    // nothing when he never bought it.
    std::optional<double> lastPrice(qint64 customerId, const QString& barcode);

    // ------------------------------------------------------------ F2, F12

    SalesSaveOutcome save();
    // Closing the screen: with `SalesInvoiceItemDelete` the lines of an open
    // invoice that was never un-posted go, and its totals return to 0. An
    // invoice un-posted for editing and still open is out of the books: the
    // user is asked whether to post it again, and the screen stays open when
    // he said yes and the posting did not happen.
    struct Closing {
        bool canClose = true;
        SalesSaveOutcome saved;  // of the posting the user asked for
    };
    static const QString PostAgainQuestion;
    Closing close();

protected:
    QString listFilter() const override { return workstationFilter(); }

private:
    DataModule& dm_;
    SalesBooks::Book book_;
    SalesBooks::Datasets ds_;
    bool serialFlag_ = false;  // a line is being added for a serial number

    // A statement in the book's names ({H} header, {L} lines), expanded.
    QString sql(const QString& statement) const;
    bool setHeaderDate(const QString& field, const QDate& date);
    bool showMatches(Dataset& list, const QString& typed, const QString& filter);
    void zeroTotals();
    int lineSerials();
    bool numberOnInvoice(const QString& number);
    std::optional<QString> stockBarcodeOf(const QString& number);
    std::optional<QVariantList> itemForLine(const QString& where, const QVariant& param);
    Result addItemRow(const QVariantList& item);
    void reopenCustomers();
    Result addSerialFromStep5(const QString& number, const QString& itemBarcode);
};
