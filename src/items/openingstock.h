#pragma once

#include "itemcard.h"
#include "stores.h"

#include "report.h"

#include <optional>

class Connection;
class DataModule;
class Prompter;

// The opening stock document: header `Enventorymain` (`Enventory_Main`),
// lines `Enventorydetails` (`Enventory_Detaisl`), serials `StockSubInventory`.
// What the item pickers hand to it is written here, by the document's own
// code. A closed document (`save` 1) refuses every change silently.
namespace OpeningStock {

// The store picked in the store file goes onto the header and every line,
// all or none; false when no document is open.
bool takeStore(DataModule& dm, const StoreChoice& store);

// A line for the item made on the item card; false when no document is open.
bool addNewItem(DataModule& dm, const NewItemLine& item);

// Whether the document is closed, as stored now.
bool isClosed(Connection& c, qint64 document);

// The line "Update Stock" points the user at before asking: the first with
// cost 0, else the first with quantity 0.
std::optional<qint64> lineToCheck(Connection& c, qint64 document);

enum class CloseResult {
    Stopped,    // closed already (perhaps by another workstation): nothing
    Refused,    // a check failed and its message was shown
    Cancelled,  // the user did not confirm
    Closed,
    Failed      // the database refused a statement: every write undone, error shown
};

// "Update Stock": every line into the item master, the store and the serial
// lists, and the document closed for good, in one transaction. The header's
// flag is flipped by a conditional update, so a document closed from two
// workstations at once adds to stock once.
CloseResult updateStock(Connection& c, qint64 document, Prompter& prompter);

// "&Print": the current document's lines as the "Inventory Report"; the
// cost columns only for a user who may see costs.
Report report(DataModule& dm, bool withCost);

// "Export": the same lines written as a workbook.
void exportLines(DataModule& dm, const QString& path, bool withCost);

} // namespace OpeningStock
