/*
 * Keeps one guarded pointer for each of four counter screens; each accessor passes its own to
 * screenOnFirstUse, and destroyCounterScreens deletes what they point at.
 */
#include "counterscreens.h"

#include "screens.h"
#include "screens/invoicecash.h"
#include "screens/salesmanscreen.h"
#include "screens/salesearch.h"
#include "screens/salessummaryscreen.h"
#include "screens/ordersscreen.h"

#include <QPointer>

namespace {

QPointer<TInvoice_Cash> thePos;
QPointer<TSale_search> theSearch;
QPointer<TSalesman> theSalesman;
QPointer<TOrders> theOrders;

} // namespace

TInvoice_Cash& invoice_Cash() { return screenOnFirstUse(thePos); }
TSale_search& sale_search() { return screenOnFirstUse(theSearch); }
TSalesman& salesman() { return screenOnFirstUse(theSalesman); }
TOrders& orders() { return screenOnFirstUse(theOrders); }

void destroyCounterScreens()
{
    // A screen not yet created has a null pointer, which delete ignores; deleting a screen resets
    // its QPointer to null.
    delete thePos.data();
    delete theSearch.data();
    delete theSalesman.data();
    delete theOrders.data();
    destroySalesSummaryScreens();
}
