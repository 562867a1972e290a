#pragma once

#include "purchasebook.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class Connection;
class Prompter;

// How a posting or a reopening ended.
enum class PurchasePostResult {
    Stopped,    // nothing to do (no such invoice, already in that state); no message
    Refused,    // its message was shown; nothing changed
    Cancelled,  // the user did not confirm
    Done,
    Failed      // the database refused a statement: every write undone, error shown
};

// Posting a checked purchase invoice ("Save" of the payment box) and taking
// it back ("Edit Invoice"). Each runs in one transaction on the given
// connection and flips the posted flag by a conditional update first, so an
// invoice posted from two workstations at once is posted once, and an error
// part-way leaves every table as it was. Item costs are averaged by a single
// update of the item row, which holds the row until the commit, so two
// purchases of one item at once each average against the other's quantity.
class PurchasePosting {
public:
    PurchasePosting(Connection& connection, Prompter& prompter,
                    const PurchaseBooks::Book& book = PurchaseBooks::bookOf(PurchaseBook::Taxed));

    PurchasePostResult post(qint64 invoice);
    // Asks "Are you sure to Edit this Invoice" first.
    PurchasePostResult reopen(qint64 invoice);

private:
    Connection& c_;
    Prompter& prompter_;
    PurchaseBooks::Book book_;
};

// The stock steps of a purchase, on a connection whose transaction is open,
// for whatever else moves goods in from or back to a supplier.
namespace PurchaseStock {

// One line's goods coming in.
struct Receipt {
    QString barcode;
    double qty = 0;
    double freeQty = 0;  // enters the item's quantity only
    double landedCost = 0;  // the line's `costprice`
    qint64 store = 0;
    // Taken into a new item (or onto a found one: the last five).
    QVariantMap newItem;  // Stock columns of an item the file lacks
    QVariant wholesale, expiry, batch, vat, purchaseDate;
    QVariant name, code, location;  // for a new store row
    QString qtyColumn = QStringLiteral("Qty");  // the book's quantity of the item and the store
};

// Adds the goods to the item (the cost averaged when `average`, else the
// landed cost) and, when `stores`, to the store's row; returns the item's
// cost as stored.
double receive(Connection& c, const Receipt& r, bool average, bool stores);

// Takes a line's goods back off the item and, when `stores`, its store row
// (a row that no longer exists is skipped). The item's cost stays.
void giveBack(Connection& c, const QString& barcode, double qty, double freeQty, qint64 store, bool stores,
              const QString& qtyColumn = QStringLiteral("Qty"));

// Serial numbers: into the store's list, into stock with where they came
// from, and out of both again (only a row of that item and number; none is
// no error). serialOut says whether the number was taken out of stock.
void serialIntoStore(Connection& c, const QString& barcode, const QString& number, qint64 store);
struct StockSerial {
    QString barcode, number, itemName, supplierName;
    QVariant purchaseDate, supplierId;
    double cost = 0;
};
void serialIntoStock(Connection& c, const StockSerial& s);
bool serialOut(Connection& c, const QString& barcode, const QString& number);

// The supplier's running totals (`AccountsList.dr`/`cr`) by party `Id`.
void addToSupplier(Connection& c, qint64 partyId, double dr, double cr);

} // namespace PurchaseStock
