/*
 * Keeps one instance of each item screen behind an accessor that hands out a reference. The
 * accessors fill the guarded pointers through screenOnFirstUse, and destroyItemScreens deletes
 * whatever they hold. References taken before that call dangle afterwards.
 */
#include "itemscreens.h"

#include "screens.h"
#include "screens/classifications.h"
#include "screens/itemcardscreens.h"

#include <QPointer>

namespace {

// A QPointer becomes null when its object is deleted, so no stale address stays here.
QPointer<TCatagory> theCatagory;
QPointer<TUnits> theUnits;
QPointer<TMantufacturerfile> theMantufacturerfile;
QPointer<TFrmAddItem> theFrmAddItem;
QPointer<TAdditme> theAdditme;
QPointer<TFrmSub> theFrmSub;

} // namespace

TCatagory& catagory() { return screenOnFirstUse(theCatagory); }
TUnits& units() { return screenOnFirstUse(theUnits); }
TMantufacturerfile& mantufacturerfile() { return screenOnFirstUse(theMantufacturerfile); }
TFrmAddItem& frmAddItem() { return screenOnFirstUse(theFrmAddItem); }
TAdditme& additme() { return screenOnFirstUse(theAdditme); }
TFrmSub& frmSub() { return screenOnFirstUse(theFrmSub); }

void destroyItemScreens()
{
    // The dialogs first: they refer to the lists.
    delete theFrmSub.data();
    delete theAdditme.data();
    delete theFrmAddItem.data();
    delete theMantufacturerfile.data();
    delete theUnits.data();
    delete theCatagory.data();
}
