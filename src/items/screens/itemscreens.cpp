#include "itemscreens.h"

#include "screens.h"
#include "screens/classifications.h"
#include "screens/itemcardscreens.h"
#include "screens/itemfilescreen.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"

#include <QPointer>

namespace {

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

void destroyItemScreens()
{
    // The dialogs first: they refer to the lists.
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
