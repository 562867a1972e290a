#include "screens/settingsscreens.h"

#include "screens.h"

#include "screens/currencyfile.h"
#include "screens/invoicetype.h"
#include "screens/setupscreen.h"
#include "screens/smssendscreen.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<TCurrencyFile> theCurrencyFile;
QPointer<TInvoiceType> theInvoiceType;
QPointer<TSetup> theSetup;
QPointer<TSMSSend> theSmsSend;

} // namespace

TCurrencyFile& currencyFile()
{
    return screenOnFirstUse(theCurrencyFile);
}

TInvoiceType& invoiceType()
{
    return screenOnFirstUse(theInvoiceType);
}

TSetup& setupScreen()
{
    return screenOnFirstUse(theSetup);
}

TSMSSend& smsSend()
{
    return screenOnFirstUse(theSmsSend);
}
