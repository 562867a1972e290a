#include "accountsscreens.h"

#include "screens.h"
#include "chartscreen.h"
#include "partyscreens.h"

#include <QPointer>

namespace {

QPointer<TAccountsList2> theAccountsList2;
QPointer<TAccount_Add> theAccountAdd;
QPointer<TAccounts> theAccounts;

} // namespace

TAccountsList2& accountsList2() { return screenOnFirstUse(theAccountsList2); }
TAccount_Add& accountAdd() { return screenOnFirstUse(theAccountAdd); }
TAccounts& accounts() { return screenOnFirstUse(theAccounts); }

void destroyAccountsScreens()
{
    delete theAccounts.data();
    delete theAccountAdd.data();
    delete theAccountsList2.data();
}
