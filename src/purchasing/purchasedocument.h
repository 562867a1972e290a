#pragma once

#include "dataset.h"
#include "document.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class DataModule;
class Field;
class Prompter;
struct StoreChoice;

// What the purchase invoice and the purchase order screens do alike to the
// document on them: the header's supplier, dates, payment and VAT kind, lines
// by barcode or from the item list, deleting lines, one store for every line
// and finding a document by number. `headerTable` and `linesTable` name the
// family's tables; every change refuses a document that may not change.
class PurchaseDocument : public Document {
public:
    PurchaseDocument(DataModule& dm, Prompter& prompter, DocumentShape shape, QString headerTable, QString linesTable);

    // F1: a new cash document dated today, stored at once so that it has its
    // number. The supplier name of the document that was last before it is
    // handed back for the supplier search box.
    struct NewDocument {
        qint64 id = 0;
        QString lastSupplier;
    };
    std::optional<NewDocument> newPurchaseDocument();

    // The supplier picked on the supplier panel (`AccountsList.Id`): his
    // account, addresses, payment kind and currency on the header; the lines
    // follow.
    bool pickSupplier(qint64 partyId);
    // "X": back to a cash document, once confirmed.
    bool cashPurchase();

    // "Date" and the second date typed as day/month/year, whatever the
    // workstation's locale; anything else is refused in words.
    bool setDate(const QString& typed);
    bool setEntryDate(const QString& typed);

    // The payment group (0 cash, 1 credit) and "Vat Type" (0 "Defualt VAT",
    // 1 "Out of Scope"): the header stored with the choice, its rule
    // settling payment and VAT.
    bool setPayment(int kind);
    bool setVatType(int kind);

    // A typed barcode (Enter in the item box): the item's line, or an item
    // made from the customer-order line that carries the barcode first.
    enum class Added { Added, NotFound, Stopped };
    Added addBarcode(const QString& barcode);
    // A line for the item (`Stock.Lineno`), carrying the company VAT rate.
    Result addItem(qint64 item) override;

    // "One" / "All", each once confirmed, in one transaction.
    bool deleteLine();
    bool deleteAll();

    // The header's "Select Store": every line to that store (`Branch.Brachid`).
    bool storeForAllLines(qint64 store);

    // The tab "Purchase/Orders" for the current line's item, each a list of
    // its own: this supplier's purchases of it (newest first) and the open
    // customer-order lines of it. They follow the current line; without a
    // line they are empty.
    Dataset purchaseHistory;
    Dataset customerOrders;
    void showLineHistory();

    // The item of the current line for the item panel, as the item table
    // holds it now: stock quantity (of the document's book), cost price,
    // sales price, location, sub-location `sub1` and manufacturer. Nothing
    // without a line, for an expense line, or when no item has the barcode.
    std::optional<QVariantList> currentLineItem();

    // The store a picker chose for the current line: its code and name, and
    // the item's location there when the store knows one.
    bool setLineStore(const StoreChoice& store);

    // "Entry #" and "Sup Inv #": the document with that number, or the first
    // with that supplier number, made current; "Record Not found" otherwise
    // (also for text that is no whole number).
    enum class Find { RefNo, SupplierInvoice };
    bool find(Find by, const QString& typed);

protected:
    DataModule& dm_;

    // {H} and {L} in `sql` written as the family's header and line tables.
    QString named(QString sql) const;

    // The item's line (`itemVat`: the item's own rate instead of the
    // company's). `item` holds the item's code, unit, barcode, category id
    // and name, manufacturer id and name, name, sales and wholesale price
    // and location, in that order.
    Result addItemLine(qint64 itemKey, std::optional<double> itemVat);
    // What a family writes on a new line beyond what every family writes.
    virtual void fillItemLine(Dataset& line, const QVariantList& item) = 0;
    // After lines went: the header's totals are what the remaining lines carry.
    virtual void totalsAfterDeleting() = 0;
    // The purchase invoice the earlier purchases leave out (the one being
    // entered); 0: none.
    virtual qint64 historyLeavesOut() const { return 0; }
    // The item's quantity column of the document's book.
    virtual QString stockQtyColumn() const { return QStringLiteral("Qty"); }
    // The header's columns that "All" sets to 0.
    virtual QStringList emptiedTotals() const = 0;
    // Every line stored again through its rule; `price` changes the line's
    // unit price first. Inside a written() write.
    void storeEveryLine(const std::function<void(Field& price)>& price);
    bool storeHeaderValue(const char* field, const QVariant& value);

    static Field& f(Dataset& ds, const char* name);

private:
    QString headerTable_;
    QString linesTable_;

    bool storeDate(const char* field, const QString& typed);
};
