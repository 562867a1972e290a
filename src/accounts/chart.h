#pragma once

#include "dataset.h"

#include <QHash>
#include <QList>
#include <QString>

class Connection;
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
// The account types the groups choose from, name by code.
QHash<qint64, QString> typeNames(Connection& c);
// A row typed in at the end of a level is stored when the user moves to
// another row of it, which then becomes current.
void leaveNewRow(Dataset& level, int row);
// Insert, or Down on the last group: a new group at the end of the list.
void appendGroup(DataModule& dm);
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

// The default-accounts tab's two pickers, on cursors of their own that read
// every account, so the chart's own cursors stay where they are.
class AccountPickers {
public:
    explicit AccountPickers(DataModule& dm);

    Dataset postings;  // `Sub_Accounts`, with the main account's name
    Dataset mains;     // `MainAccount`

    // Both read again, as accounts were added since.
    void open();
    // The posting accounts whose names hold the text; empty, all.
    void searchPostings(const QString& typed);
    // The account a list stands on into the role's column; false on an
    // empty list.
    bool pick(Dataset& list, const SetupRole& role);

private:
    DataModule& dm_;
};

} // namespace Chart
