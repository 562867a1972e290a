#pragma once

#include <QString>

class Connection;
class Prompter;

// "Change" on the barcode screen: an item's barcode (and name) replaced in
// the item master and in every table that refers to the item by barcode,
// in one transaction.
namespace BarcodeChange {

enum class Result {
    Stopped,    // empty new barcode or no such item: nothing, no message
    Refused,    // another item has the barcode; its message was shown
    Cancelled,  // the user did not confirm
    Changed,
    Failed      // the database refused a statement: every write undone, error shown
};

// The new barcode is trimmed and upper-cased, as items store theirs. An
// empty name leaves the names as they are.
Result change(Connection& c, qint64 item, const QString& newBarcode, const QString& newName, Prompter& prompter);
// The same without its question and its closing message, for a caller
// that asked its own.
Result apply(Connection& c, qint64 item, const QString& newBarcode, const QString& newName, Prompter& prompter);

} // namespace BarcodeChange
