/*
 * Keeps one sales invoice screen per book, created on first use.
 */
#include "salesscreens.h"

#include "screens.h"
#include "screens/salesinvoicescreen.h"

#include <QPointer>

namespace {

QPointer<TSales> theSales;
QPointer<TSalesNt> theSalesNt;

} // namespace

TSales& sales() { return screenOnFirstUse(theSales); }
TSalesNt& salesNt() { return screenOnFirstUse(theSalesNt); }

void destroySalesScreens()
{
    // Deletion also nulls the QPointer; a screen never created is null, and deleting null does
    // nothing.
    delete theSalesNt.data();
    delete theSales.data();
}
