#pragma once

#include "dataset.h"
#include "document.h"
#include "purchaseposting.h"

#include <QString>
#include <functional>
#include <optional>

class DataModule;
class Prompter;

// The purchase invoice as its screen works it, in either book: the current
// invoice of the data module's `Purchase_Main` (`Purchase_MainNT`), its
// lines `Purchases` (`PurchasesNT`) and the serial numbers of the current
// line `StockSubPurchase` (`StockSubPurchaseNT`). Every change refuses a posted
// invoice without a message (the data layer's guard refuses it again in the
// database); messages go through the prompter; a database error goes on to
// the caller, the datasets back on the invoice as stored.
class PurchaseInvoice : public Document {
public:
    PurchaseInvoice(DataModule& dm, Prompter& prompter,
                    const PurchaseBooks::Book& book = PurchaseBooks::bookOf(PurchaseBook::Taxed));
    static DocumentShape shapeOf(DataModule& dm,
                                 const PurchaseBooks::Book& book = PurchaseBooks::bookOf(PurchaseBook::Taxed));
    const PurchaseBooks::Book& book() const { return book_; }

    // The drop-down lists of the item search box (the document's
    // `itemChoices`, by name or barcode) and the expense box, each on a
    // cursor of its own: matches while something is typed (true), closed
    // when the box is emptied (false).
    Dataset accountChoices;  // Sub_Accounts
    bool filterItems(const QString& typed);
    bool filterAccounts(const QString& typed);

    // Other screens made an invoice current on the header: its lines and
    // serials follow.
    void openOnCurrentInvoice();
    // The screen closes: the branch stock list shows every store again.
    void close();

    // F1: a new cash purchase dated today, stored at once so that it has its
    // number. The supplier name of the invoice that was last before it is
    // handed back for the supplier search box.
    struct NewInvoice {
        qint64 id = 0;
        QString lastSupplier;
    };
    std::optional<NewInvoice> newInvoice();

    // The supplier picked on the supplier panel (`AccountsList.Id`): his
    // account, addresses, payment kind and currency on the header.
    bool pickSupplier(qint64 partyId);
    // "X": back to a cash purchase, once confirmed.
    bool cashPurchase();

    // "Date" and "Entry Date" typed as day/month/year, whatever the
    // workstation's locale; anything else is refused in words.
    bool setDate(const QString& typed);
    bool setEntryDate(const QString& typed);

    // The payment group (0 cash, 1 credit) and "Vat Type" (0 "Defualt VAT",
    // 1 "Out of Scope"): the header stored with the choice, its rule
    // settling payment and VAT.
    bool setPayment(int kind);
    bool setVatType(int kind);

    // The supplier's invoice number used before on another invoice of the
    // same supplier: "Invoice Allrady found", the first invoice carrying the
    // number is made current, and true.
    bool duplicateFound();

    // A typed barcode (Enter in the item search box): the item's line, or an
    // item made from the customer-order line that carries the barcode first.
    enum class Added { Added, NotFound, Stopped };
    Added addBarcode(const QString& barcode);
    // A line for the item (`Stock.Lineno`), carrying the company VAT rate.
    Result addItem(qint64 item) override;
    // The same for an item the new-item card made, with the item's own rate.
    Result addNewItem(qint64 item, double itemVat);
    // An expense or service line booking to the posting account.
    Result addExpense(qint64 account);
    // The expense list's current account as a line.
    Result addChosenAccount();

    // A serial number on the current line; its quantity becomes the count.
    bool addSerial(const QString& number);
    // "Delete" on the serial panel: the current number of the current line.
    bool deleteSerial();

    // "One" / "All", each once confirmed, in one transaction.
    bool deleteLine();
    bool deleteAll();

    // The header's "Select Store": every line to that store (`Branch.Brachid`).
    bool storeForAllLines(qint64 store);

    // "Discount %" and "Discount Amount": unit prices lowered, once confirmed.
    bool discountPercent(const QString& typed);
    bool discountAmount(const QString& typed);

    // "Entry #" and "Sup Inv #": the invoice with that number, or the first
    // with that supplier invoice number, made current; "Record Not found"
    // otherwise (also for text that is no whole number).
    enum class Find { RefNo, SupplierInvoice };
    bool find(Find by, const QString& typed);

    // F2: the save checks in their order and the landed cost spread over the
    // lines. Ready: the payment box may be shown.
    enum class Saved { Stopped, Refused, NoInvoiceNumber, Ready };
    Saved save();

    // "Save" of the payment box and "Edit Invoice"; the datasets show the
    // invoice as it now stands.
    PurchasePostResult post();
    PurchasePostResult reopen();

private:
    DataModule& dm_;
    PurchaseBooks::Book book_;

    Result addItemLine(qint64 item, std::optional<double> itemVat);
    void showPosted(qint64 invoice);
    void totalsAfterDeleting();
    bool storeHeaderValue(const char* field, const QVariant& value);
    bool storeDate(const char* field, const QString& typed);
    void storeEveryLine(const std::function<void(Field& price)>& price);
};
