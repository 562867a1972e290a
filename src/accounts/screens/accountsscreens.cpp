#include "accountsscreens.h"

#include "screens.h"
#include "partyscreens.h"

#include <QPointer>

namespace {

QPointer<TAccountsList2> theAccountsList2;
QPointer<TAccount_Add> theAccountAdd;

} // namespace

TAccountsList2& accountsList2() { return screenOnFirstUse(theAccountsList2); }
TAccount_Add& accountAdd() { return screenOnFirstUse(theAccountAdd); }

void destroyAccountsScreens()
{
    delete theAccountAdd.data();
    delete theAccountsList2.data();
}
