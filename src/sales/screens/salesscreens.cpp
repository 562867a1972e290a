#include "salesscreens.h"

#include "screens.h"
#include "screens/salesinvoicescreen.h"

#include <QPointer>

namespace {

QPointer<TSales> theSales;
QPointer<TSalesNt> theSalesNt;

} // namespace

SalesmanPicker& salesmanPicker()
{
    static SalesmanPicker picker;
    return picker;
}

std::function<void()>& salesSearchWindow()
{
    static std::function<void()> window;
    return window;
}

std::function<void()>& pointOfSale()
{
    static std::function<void()> screen;
    return screen;
}

QuotationImport& quotationImport()
{
    static QuotationImport picker;
    return picker;
}

TSales& sales() { return screenOnFirstUse(theSales); }
TSalesNt& salesNt() { return screenOnFirstUse(theSalesNt); }

void destroySalesScreens()
{
    delete theSalesNt.data();
    delete theSales.data();
}
