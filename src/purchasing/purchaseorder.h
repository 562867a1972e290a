#pragma once

#include "dataset.h"
#include "purchasedocument.h"

#include <QString>

class Connection;
class DataModule;
class Prompter;

// The purchase order as its screen works it: the current order of the data
// module's `PO_MAIN`, its lines `PO_Details`. An order moves no stock and
// writes no ledger row; its lines keep the quantity being received, the
// quantity received so far and the quantity still open. An order locked
// (`Save1` 1, set by no screen here) takes no change.
class PurchaseOrder : public PurchaseDocument {
public:
    PurchaseOrder(DataModule& dm, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm);

    // "Purchase Orders List": every order, on a cursor of its own; a row of
    // it made the current order here.
    Dataset orderList;
    void openList();
    bool showListed();

    // F1: a new cash order dated today, stored at once.
    std::optional<NewDocument> newOrder() { return newPurchaseDocument(); }

    // F2 "Recived": once confirmed, every line's quantity being received is
    // added to what was received and set back to 0, in one transaction;
    // "Finish Qty Receving". Nothing moves in stock or in the ledger.
    bool receive();
    // Its writes, on any workstation's connection, in one transaction: false
    // (nothing written) when the order is locked or gone.
    static bool takeIn(Connection& c, qint64 order);

    // The minimum-quantity list's double click: a line for the item of
    // exactly that barcode (the list says "Item Added"). False (nothing added) for a
    // barcode no item has, or a locked order.
    bool addFromReorderList(const QString& barcode);

protected:
    void fillItemLine(Dataset& line, const QVariantList& item) override;
    void totalsAfterDeleting() override;
    QStringList emptiedTotals() const override;
};
