#pragma once

#include "purchaseposting.h"

class Connection;
class DataModule;
class Prompter;

// Posting a purchase return: the goods out of the item and store stock, the
// returned serial numbers out of the serial stock, the supplier's running
// totals and the "PR" journal rows; reopening takes all of it back. Each
// runs in one transaction on the given connection and starts by flipping
// the posted flag with a conditional update, so a return posted (or
// reopened) from two workstations at once is posted once, and an error
// part-way leaves every table as it was.
class PurchaseReturnPosting {
public:
    PurchaseReturnPosting(Connection& connection, Prompter& prompter);

    PurchasePostResult post(qint64 purchaseReturn);
    // No question here: the screen's action asks first.
    PurchasePostResult reopen(qint64 purchaseReturn);

private:
    Connection& c_;
    Prompter& prompter_;
};

// "Save": a posted return or one without lines is left alone without a
// word; a user without the right `PostPReturn` is refused; otherwise the
// user confirms and the return is posted. The data
// module's return datasets then stand on the return as stored.
PurchasePostResult savePurchaseReturn(DataModule& dm, qint64 purchaseReturn, Prompter& prompter);

// "Edit Invoice": after the question, the posting is undone and the return
// is open again.
PurchasePostResult reopenPurchaseReturn(DataModule& dm, qint64 purchaseReturn, Prompter& prompter);
