/*
 * Holds one guarded pointer for each of five account screens, hands the screens out by reference
 * through accessors, and deletes them together on request.
 */
#include "accountsscreens.h"

#include "screens.h"
#include "chartscreen.h"
#include "partycard.h"
#include "partyscreens.h"

#include <QPointer>

namespace {

// A QPointer turns null when its widget is deleted, so none of these is left dangling after
// destroyAccountsScreens or a deletion elsewhere.
QPointer<TAccountsList2> theAccountsList2;
QPointer<TAccount_Add> theAccountAdd;
QPointer<TAccounts> theAccounts;
QPointer<TAccountsList> theAccountsList;
QPointer<TImportAccList> theImportAccList;

} // namespace

TAccountsList2& accountsList2() { return screenOnFirstUse(theAccountsList2); }
TAccount_Add& accountAdd() { return screenOnFirstUse(theAccountAdd); }
TAccounts& accounts() { return screenOnFirstUse(theAccounts); }
TAccountsList& accountsList() { return screenOnFirstUse(theAccountsList); }
TImportAccList& importAccList() { return screenOnFirstUse(theImportAccList); }

void destroyAccountsScreens()
{
    // Deleting a null pointer does nothing, so screens that were not created need no test.
    delete theImportAccList.data();
    delete theAccountsList.data();
    delete theAccounts.data();
    delete theAccountAdd.data();
    delete theAccountsList2.data();
}
