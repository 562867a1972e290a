#include "screens/settingsscreens.h"

#include "screens.h"

#include "screens/currencyfile.h"
#include "screens/invoicetype.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<TCurrencyFile> theCurrencyFile;
QPointer<TInvoiceType> theInvoiceType;

} // namespace

TCurrencyFile& currencyFile()
{
    return screenOnFirstUse(theCurrencyFile);
}

TInvoiceType& invoiceType()
{
    return screenOnFirstUse(theInvoiceType);
}
