#pragma once

#include "dataset.h"
#include "purchasedocument.h"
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
class PurchaseInvoice : public PurchaseDocument {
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

    // F1: a new cash purchase dated today (PurchaseDocument::newPurchaseDocument).
    using NewInvoice = NewDocument;
    std::optional<NewInvoice> newInvoice();

    // The supplier's invoice number used before on another invoice of the
    // same supplier: "Invoice Allrady found", the first invoice carrying the
    // number is made current, and true.
    bool duplicateFound();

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
    // The serial panel's import: each `Serial` of "SerialIMEI.xls" in the
    // folder added to the current line as typed ones are, until one is
    // refused (with its message); those added before it stay. The number added.
    int importSerials(const QString& folder);

    // "Discount %" and "Discount Amount": unit prices lowered, once confirmed.
    bool discountPercent(const QString& typed);
    bool discountAmount(const QString& typed);

    // F2: the save checks in their order and the landed cost spread over the
    // lines. Ready: the payment box may be shown.
    enum class Saved { Stopped, Refused, NoInvoiceNumber, Ready };
    Saved save();

    // "Save" of the payment box and "Edit Invoice"; the datasets show the
    // invoice as it now stands.
    PurchasePostResult post();
    PurchasePostResult reopen();

protected:
    void fillItemLine(Dataset& line, const QVariantList& item) override;
    qint64 historyLeavesOut() const override;
    QString stockQtyColumn() const override { return book_.stockQty; }
    void totalsAfterDeleting() override;
    QStringList emptiedTotals() const override;

private:
    PurchaseBooks::Book book_;

    void showPosted(qint64 invoice);
};
