#include "salesscreens.h"

#include "screens.h"
#include "screens/salesinvoicescreen.h"

#include <QPointer>

namespace {

QPointer<TSales> theSales;

} // namespace

TSales& sales() { return screenOnFirstUse(theSales); }

void destroySalesScreens()
{
    delete theSales.data();
}
