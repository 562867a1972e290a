#pragma once

#include "salesbook.h"

#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class DataModule;
class Prompter;

// The journal rows of one sales invoice, as its posting books them: the
// credit rows of its account lines, then the customer or the counter, card
// and advance accounts, sales, cost of goods sold, inventory and VAT (the
// tax-free book only the debit side). The posting and the journal rebuild
// both write them here, so the two never differ.
namespace SalesJournal {

// Writes the invoice's rows, inside the caller's transaction. Throws
// Ledger::MissingDefault when a default account the entry books to is not
// set, DbError when the database refuses.
void write(Connection& c, const SalesBooks::Book& b, qint64 invoice);

// Point-of-sale sales of the taxed book whose entries waited for the POS
// closing, added up: they are booked as one entry that moves each account
// by what their own entries would have moved it.
struct CounterTotals {
    double net = 0;        // `Net_Amount`
    double salesTax = 0;   // `Salestext`
    double totalCost = 0;  // `Total_Cost`
    double cashNet = 0;    // the net amount of the cash sales among them
    double cardNet = 0;    // and of the card sales
    bool cash = false, card = false;  // whether there are any of either
};

// Writes the entry of such totals, dated `date`, numbered `refno`, every row
// described `description`; inside the caller's transaction, refused as
// write() is.
void writeCounterTotals(Connection& c, const CounterTotals& totals, const QVariant& date, qint64 refno,
                        const QString& description);

// The settings screen's rebuild of the taxed book's journal: for each
// invoice given, its "SI" rows removed and, when it is posted, written again
// from its header and lines as they are now. One transaction: a failure
// leaves the journal as it was. Asks first; shows "Finished" at the end.
// Returns true when rebuilt.
bool rebuildAsked(Connection& c, Prompter& prompter, const QList<qint64>& invoices);

// The rebuild from the current invoice of the shared header dataset
// `Sales_Main` to its last, in the order and filter it has.
bool rebuildFromCurrent(DataModule& dm, Prompter& prompter);

} // namespace SalesJournal
