#pragma once

#include "dataset.h"
#include "document.h"
#include "openingstock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

class Connection;
class DataModule;
class Prompter;

// What the opening stock screen does to the document it shows: the current
// row of `Enventory_Main`, its lines `Enventory_Detaisl` and the serials of
// the current line `StockSubInventory`. A closed document (`save` 1) refuses
// every change silently, asked of the database first, so the posted-document
// guard's message stays for the callers that reach it some other way.
// Each change that writes more than one row writes them in one transaction.
class InventoryDocument : public Document {
public:
    InventoryDocument(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    // The item list of the add group (the kit's item list, filtered by the
    // code and name boxes). "&Items List": every item.
    void listAllItems();
    // The barcode of the item chosen in the list; empty when none.
    QString chosenBarcode();

    // Shown: the headers in number order, the datasets open, the last
    // document current.
    void showing();
    // Closed: a pending line stored, the second item cursor read again.
    void closing();

    // Closed as stored now (another workstation may have closed it).
    bool closed() const;

    // "New Inventory": a header dated today, store 0, stored at once.
    qint64 newInventory();
    // "&Create Item": the item file unfiltered, and a document made first
    // when none exists at all, for the new item to land on.
    void readyForNewItem();

    enum class Added {
        Stopped,   // closed document or nothing typed: nothing, no message
        Refused,   // a check failed; its message was shown
        NotFound,  // no item has the barcode: "Item Not found" shown; the caller opens the quick item card
        Added
    };
    // Adding a line for the item with this barcode (whole item file, letter
    // case ignored).
    Added addLine(const QString& barcode);
    // Adding a serial number to the current line; the line's `Qty` becomes
    // the number of its serials.
    Added addSerial(const QString& number);
    // Serial "Delete": the current serial, the line's `Qty` following.
    bool deleteSerial();
    // "&Delete": after "Are you sure to delete", the current line and its serials.
    bool deleteLine();
    // The serial import: each `Serial` of "SerialIMEI.xls" in the folder added
    // to the current line until one is refused (with its message); the
    // numbers added before it stay. The number added.
    int importSerials(const QString& folder);

    // The grid's Enter and Esc: a pending line edit stored (dropped on a
    // closed document).
    void storeLine() override;

    // "Update Stock": the cursor on a line that may have been forgotten
    // (quantity or cost 0), then the document closed after the question;
    // closed, the document and the item file read again.
    OpeningStock::CloseResult updateStock();

    // "Part No." box: the line of this document with that barcode; "Item not found".
    bool findByBarcode(const QString& barcode);
    // "Item Code" box: "item found" or "Item Not  found".
    bool findByItemCode(const QString& code);
    // A double click on a line: the item file's cursor on the line's item;
    // false when it has none.
    bool standItemFileOnLine();

private:
    bool storesKept();

    DataModule& dm_;
};

// "Inventory Total": the documents dated within the days, each with the sum
// of its lines' quantities and of quantity × cost. `to` covers its whole day.
namespace InventoryTotals {

struct Row {
    qint64 id = 0;
    QDateTime date;
    QString storeName;
    double qty = 0;
    double amount = 0;
};

QList<Row> between(Connection& c, const QDate& from, const QDate& to);

} // namespace InventoryTotals

// "Search in all Enventory": every line of every opening stock document, with
// the item's name and the document's date and store, on cursors of its own.
class InventoryLineSearch {
public:
    explicit InventoryLineSearch(DataModule& dm);

    Dataset lines;    // Enventorydetails, with `ItemName`, `DocDate`, `DocStore`
    Dataset items;    // Stock, for the names
    Dataset headers;  // Enventorymain, for the dates and stores

    void open();
    // An emptied box shows every line again.
    void filterByBarcode(const QString& typed);
    void filterByName(const QString& typed);
};

// The totals as "Inventory Total" shows them: the sums of the listed rows.
namespace InventoryTotals {
inline double sumQty(const QList<Row>& rows)
{
    double total = 0;
    for (const Row& r : rows)
        total += r.qty;
    return total;
}
inline double sumAmount(const QList<Row>& rows)
{
    double total = 0;
    for (const Row& r : rows)
        total += r.amount;
    return total;
}
} // namespace InventoryTotals
