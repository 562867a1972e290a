#pragma once

#include "batchrun.h"
#include "report.h"

#include <QDate>

class Connection;
class Dataset;

// "Item Flow": the movement of one item through the saved documents, kept in
// the workstation's work table `Catagory_Flow`, and its movement card for a
// period with the balance brought forward.
namespace ItemMovement {

// The printed name (`Arabic_Name`) of the item with this barcode; empty
// when there is none.
QString itemName(Connection& business, const QString& barcode);

// Empties `Catagory_Flow` and fills it with the item's movement: saved
// opening stock, sales and purchase invoices, sales and purchase returns
// (transfers, tax-free documents and quotations move nothing here). One
// transaction on the workstation database; the number of rows written.
int rebuild(Connection& business, Connection& workstation, const QString& barcode,
            const BatchProgress& progress = {});

// What the item held before `from`: its rows' In less Out dated earlier.
double broughtForward(Connection& workstation, const QString& barcode, const QDate& from);

// Selects on the work table's cursor the item's rows from `from` to the end
// of `to`, by date, or by store and date within it with grouping.
void selectPeriod(Dataset& flow, const QString& barcode, const QDate& from, const QDate& to, bool grouping);

struct CardHeading {
    QString company;
    QString barcode;
    QString name;  // "Description"
    QDate from;
    QDate to;
    double broughtForward = 0;
    bool grouping = false;  // the rows grouped by store
};

// The movement card over the selected rows: each row with the running
// balance (the balance brought forward plus In less Out so far). Store names
// are read from `business`.
Report card(Dataset& flow, Connection& business, const CardHeading& heading);

} // namespace ItemMovement
