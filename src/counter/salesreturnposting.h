#pragma once

#include <QString>

class Connection;
class DataModule;
class Prompter;

// How a posting or a reopening of a sales return ended.
enum class ReturnPostResult {
    Stopped,    // nothing to do (no such return, or already in that state); no message
    Refused,    // a check failed and its message was shown; nothing written
    Cancelled,  // the user did not confirm
    Done,
    Failed      // the database refused a statement: every write undone, error shown
};

// Posting a sales return: the goods back into the item and store stock, the
// returned serial numbers back into the serial stock, the customer's running
// totals and the "SR" journal rows; reopening takes all of it back. Each
// runs in one transaction on the given connection and starts by flipping the
// posted flag with a conditional update, so a return posted (or reopened)
// from two workstations at once is posted once, and an error part-way
// leaves every table as it was.
class SalesReturnPosting {
public:
    SalesReturnPosting(Connection& connection, Prompter& prompter);

    ReturnPostResult post(qint64 salesReturn);
    ReturnPostResult reopen(qint64 salesReturn);

private:
    Connection& c_;
    Prompter& prompter_;
};

// "Save": a return without lines is refused, and so is a user without the
// right `PostSReturn`; the payment is set (a cash
// return pays out its net amount, any other nothing), the user confirms and
// the return is posted. The data module's return datasets then stand on the
// return as stored.
ReturnPostResult saveSalesReturn(DataModule& dm, qint64 salesReturn, Prompter& prompter);

// "Edit Invoice": after the question, the posting is undone and the return
// is open again.
ReturnPostResult reopenSalesReturn(DataModule& dm, qint64 salesReturn, Prompter& prompter);
