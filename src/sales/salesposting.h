#pragma once

#include "salesbook.h"

#include <QString>
#include <optional>

class Connection;
class DataModule;
class Prompter;

// How an F2 save or a posting ended.
enum class SalesPostResult {
    Stopped,    // nothing to do (no such invoice, already posted); no message
    Refused,    // a check failed and its message was shown; nothing posted
    Cancelled,  // the user did not confirm
    Posted,
    Failed      // the database refused a statement: every write undone, error shown
};

struct SalesSaveOutcome {
    SalesPostResult result = SalesPostResult::Stopped;
    bool print = false;       // the user answered "Print Invoice" with OK
    bool newInvoice = false;  // the workstation starts a new invoice after posting
};

// What a point-of-sale sale adds to its posting: its cash-drawer row, the
// posting user, and its journal left for the POS closing while the company
// journalises cash and card sales there (`POSClosingType` 1); every other
// sale is journalised at once and marked closed (`POSClosed` 1).
struct CounterSale {
    int station = 0;                 // `CompanyLoc.POSName`
    bool deferUntilClosing = false;  // `POSClosingType` 1
};

// Posting one checked invoice: stock and store stock, sold serial numbers,
// the posted flag, the customer's running totals and the journal rows.
// Everything runs in one transaction on the given connection, and the
// posted flag is set by a conditional update first, so an invoice posted
// from two workstations at once is posted once and an error part-way leaves
// every table as it was.
class SalesPosting {
public:
    SalesPosting(Connection& connection, SalesBook book, Prompter& prompter);

    // What the posting checks before it writes: the invoice exists and is
    // open, and the customer is within his credit limit. False stops it.
    bool check(qint64 invoice);
    // The writes, all or nothing.
    SalesPostResult write(qint64 invoice);
    // check() then write().
    SalesPostResult post(qint64 invoice);
    // The invoice is a point-of-sale sale.
    void setCounterSale(const CounterSale& sale) { counter_ = sale; }

private:
    Connection& c_;
    SalesBook book_;
    Prompter& prompter_;
    bool refused_ = false;  // the last check showed a refusal
    std::optional<CounterSale> counter_;
};

// F2 on an invoice screen: the save checks in their order, the
// recomputation of every line through the data module's line rule, the
// confirmation, the posting, and the offer to print. The invoice is the
// current invoice of the book's header dataset.
SalesSaveOutcome saveSalesInvoice(DataModule& dm, SalesBook book, qint64 invoice, Prompter& prompter);
