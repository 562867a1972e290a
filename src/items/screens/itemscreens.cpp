/*
 * Keeps at most one tracked object for each item screen and hands it out by reference. An accessor
 * passes its pointer to screenOnFirstUse(), so callers share the same window and its state and
 * need not know whether it existed before. destroyItemScreens() ends their lives in a set order; a
 * reference kept from an accessor is not valid after that. The full screen headers are included
 * because deleting an object needs its complete type.
 */
#include "itemscreens.h"

#include "screens.h"
#include "screens/classifications.h"
#include "screens/enventoryscreen.h"
#include "screens/inventorylists.h"
#include "screens/itemcardscreens.h"
#include "screens/itemfilescreen.h"
#include "screens/serialscreens.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "screens/transferscreens.h"
#include "stocktools.h"

#include <QPointer>

namespace {

// QPointer becomes null by itself when its object is destroyed, by this file or by a parent, so an
// accessor never finds a dangling address here and the deletes below cannot free a screen twice.
QPointer<TCatagory> theCatagory;
QPointer<TUnits> theUnits;
QPointer<TMantufacturerfile> theMantufacturerfile;
QPointer<TFrmAddItem> theFrmAddItem;
QPointer<TAdditme> theAdditme;
QPointer<TFrmSub> theFrmSub;
QPointer<TBranchfile> theBranchfile;
QPointer<TStores> theStores;
QPointer<TFrmStoresSelection> theFrmStoresSelection;
QPointer<TItems> theItems;
QPointer<TStock_Search> theStock_Search;
QPointer<TSerialIMEIPrint> theSerialIMEIPrint;
QPointer<TSerialImeiSearch> theSerialImeiSearch;
QPointer<TBarcodelabels> theBarcodelabels;
QPointer<TEnventory> theEnventory;
QPointer<TSearch_enventory> theSearch_enventory;
QPointer<TFrmInventoryTotal> theFrmInventoryTotal;
QPointer<TTransferitems> theTransferitems;
QPointer<TItemTransfersList> theItemTransfersList;

} // namespace

TCatagory& catagory() { return screenOnFirstUse(theCatagory); }
TUnits& units() { return screenOnFirstUse(theUnits); }
TMantufacturerfile& mantufacturerfile() { return screenOnFirstUse(theMantufacturerfile); }
TFrmAddItem& frmAddItem() { return screenOnFirstUse(theFrmAddItem); }
TAdditme& additme() { return screenOnFirstUse(theAdditme); }
TFrmSub& frmSub() { return screenOnFirstUse(theFrmSub); }
TBranchfile& branchfile() { return screenOnFirstUse(theBranchfile); }
TStores& stores() { return screenOnFirstUse(theStores); }
TFrmStoresSelection& frmStoresSelection() { return screenOnFirstUse(theFrmStoresSelection); }
TItems& items() { return screenOnFirstUse(theItems); }
TStock_Search& stock_Search() { return screenOnFirstUse(theStock_Search); }
TSerialIMEIPrint& serialIMEIPrint() { return screenOnFirstUse(theSerialIMEIPrint); }
TSerialImeiSearch& serialImeiSearch() { return screenOnFirstUse(theSerialImeiSearch); }
TBarcodelabels& barcodelabels() { return screenOnFirstUse(theBarcodelabels); }
TEnventory& enventory() { return screenOnFirstUse(theEnventory); }
TSearch_enventory& search_enventory() { return screenOnFirstUse(theSearch_enventory); }
TFrmInventoryTotal& frmInventoryTotal() { return screenOnFirstUse(theFrmInventoryTotal); }
TTransferitems& transferitems() { return screenOnFirstUse(theTransferitems); }
TItemTransfersList& itemTransfersList() { return screenOnFirstUse(theItemTransfersList); }

void destroyItemScreens()
{
    // The stock tool screens go before those held here. The deletes that follow run in exact
    // reverse of the declarations above, so a new screen needs a pointer, an accessor and a delete
    // at the matching place. A screen never opened has a null pointer, and deleting null does
    // nothing.
    destroyStockToolScreens();
    // The dialogs first: they refer to the lists.
    delete theItemTransfersList.data();
    delete theTransferitems.data();
    delete theFrmInventoryTotal.data();
    delete theSearch_enventory.data();
    delete theEnventory.data();
    delete theBarcodelabels.data();
    delete theSerialImeiSearch.data();
    delete theSerialIMEIPrint.data();
    delete theStock_Search.data();
    delete theItems.data();
    delete theFrmStoresSelection.data();
    delete theStores.data();
    delete theBranchfile.data();
    delete theFrmSub.data();
    delete theAdditme.data();
    delete theFrmAddItem.data();
    delete theMantufacturerfile.data();
    delete theUnits.data();
    delete theCatagory.data();
}
