#pragma once

#include <QList>
#include <QString>

class DataModule;
class Prompter;

// The chart of accounts as its screen keeps it: groups (`Account_Type`),
// main accounts (`Main_Account`, a detail of the current group) and posting
// accounts (`Sub_Accounts`, a detail of the current main account), edited on
// the data module's shared cursors so that their rules copy sides and types
// down the levels; and the default accounts of `AccountsSetup`.
namespace Chart {

// Every cursor the screen shows, read again.
void reopen(DataModule& dm);
// Rows the user left in edit stored: groups, main and posting accounts and
// the default accounts.
void storePending(DataModule& dm);

// Double click on a group: a main account under it, named as the group.
// False when there is no group to add to.
bool addMainAccount(DataModule& dm);
// Double click on a main account: a posting account under it, named as the
// main account.
bool addPostingAccount(DataModule& dm);

// "Delete": the current posting account, refused while a ledger row or a
// party names it, after the user confirms. Whether it was deleted.
bool deletePostingAccount(DataModule& dm, Prompter& prompter);

// ":::": once confirmed, the customer and supplier accounts of the current
// main account that no party links to and no ledger row names are deleted;
// every other account stays. The number deleted.
int removeOrphans(DataModule& dm, Prompter& prompter);

// "Update Account Type": once confirmed, every main account takes type and
// side from its group again and every posting account side, type and group
// from its main account and group. Whether it ran.
bool updateAccountTypes(DataModule& dm, Prompter& prompter);

// A role of the default-accounts tab.
struct SetupRole {
    const char* caption;
    const char* column;  // of `AccountsSetup`
    bool mainAccount;    // picked among main accounts, else posting accounts
    const char* key;     // the picker key
};
// In the tab's order.
const QList<SetupRole>& setupRoles();
const SetupRole* roleByKey(const QString& key);

// The picked account into the role's column of `AccountsSetup`, stored.
void setRole(DataModule& dm, const SetupRole& role, qint64 account);

} // namespace Chart
