#pragma once

#include "itemcard.h"
#include "salesbook.h"
#include "stores.h"

class DataModule;

// What the item pickers hand back to a sales invoice screen, written into
// the book's lines by the sales code itself.
namespace SalesPickedLines {

// The store picker's choice onto the book's current line (`sotreid`,
// `storename`, `location`), stored; false when the invoice has no line.
bool takeStore(DataModule& dm, SalesBook book, const StoreChoice& store);

// A line for the item made on the item card, in this workstation's default
// store; false when no invoice is open.
bool addNewItem(DataModule& dm, SalesBook book, const NewItemLine& item);

} // namespace SalesPickedLines
