#pragma once

#include "itemcard.h"
#include "stores.h"

class DataModule;

// The opening stock document: header `Enventorymain` (`Enventory_Main`),
// lines `Enventorydetails` (`Enventory_Detaisl`). What the item pickers hand
// to it is written here, by the document's own code.
namespace OpeningStock {

// The store picked in the store file goes onto the header and every line,
// all or none; false when no document is open.
bool takeStore(DataModule& dm, const StoreChoice& store);

// A line for the item made on the item card; false when no document is open.
bool addNewItem(DataModule& dm, const NewItemLine& item);

} // namespace OpeningStock
