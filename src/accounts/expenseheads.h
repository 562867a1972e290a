#pragma once

#include <QString>

class Connection;
class DataModule;
class Prompter;

// Expense heads (`Expancess`): named posting accounts under the expenses
// main account. The money side of an expense is a payment voucher or a
// purchase invoice's expense line on the head's account.
namespace ExpenseHeads {

// The add picture: the head and its posting account, in one transaction;
// the shared list then stands on it. Its `ID`, or 0 for an empty title
// (nothing happens). Refused (PostingRefused) when the expenses main account
// is not set.
qint64 add(DataModule& dm, const QString& title);

// The search box: heads whose title holds the typed text, matched
// literally; an emptied box shows them all.
QString nameFilter(const QString& typed);
void search(DataModule& dm, const QString& typed);

enum class Removed { Done, Refused, Cancelled, NotFound };

// "-": the head and its posting account, when neither the ledger nor the
// expense entries name them, after the user confirms. The checks are made
// again inside the delete's transaction, so a row another workstation
// posted meanwhile still keeps the head. A head whose posting account is
// gone is left as it is.
Removed remove(DataModule& dm, qint64 head, Prompter& prompter);

// The menu entry: the shared list read again, without a search.
void openList(DataModule& dm);

} // namespace ExpenseHeads
