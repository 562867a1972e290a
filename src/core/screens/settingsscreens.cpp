/*
 * Holds a guarded pointer for each settings screen and returns the screen through
 * screenOnFirstUse, which creates and registers it while the pointer is null. Deleting a screen
 * resets its pointer, so a later call builds a new screen instead of returning a dangling
 * reference.
 */
#include "screens/settingsscreens.h"

#include "screens.h"

#include "screens/backupsetupscreen.h"
#include "screens/currencyfile.h"
#include "screens/finencialyearscreen.h"
#include "screens/invoicetype.h"
#include "screens/setupscreen.h"
#include "screens/smssendscreen.h"
#include "screens/usersscreens.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<TCurrencyFile> theCurrencyFile;
QPointer<TInvoiceType> theInvoiceType;
QPointer<TSetup> theSetup;
QPointer<TSMSSend> theSmsSend;
QPointer<TUsers> theUsers;
QPointer<TPasschange> thePasschange;
QPointer<TAbout> theAbout;
QPointer<TBackupsetup> theBackupsetup;
QPointer<TFinencialyear> theFinencialyear;

} // namespace

// The reference is good only until destroyScreens deletes the screen, so fetch it anew for each
// use rather than storing it.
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

TUsers& users()
{
    return screenOnFirstUse(theUsers);
}

TPasschange& passchange()
{
    return screenOnFirstUse(thePasschange);
}

TAbout& about()
{
    return screenOnFirstUse(theAbout);
}

TBackupsetup& backupsetup()
{
    return screenOnFirstUse(theBackupsetup);
}

TFinencialyear& finencialyear()
{
    return screenOnFirstUse(theFinencialyear);
}
