#pragma once

#include "salesposting.h"

#include <QString>

class Connection;
class DataModule;
class Prompter;

// What "&Edit Invoice" leads to.
enum class SalesEditStart {
    Nothing,     // no right, an open invoice, or one closed for good (its message shown)
    AskPassword  // a posted invoice: the screen shows its password box
};

// How an un-posting ended.
enum class SalesUnpostResult {
    Stopped,        // no right, or the invoice is open or gone; no message
    WrongPassword,  // "Wrong Passwored Enterd" shown; the screen hides and empties its box
    Cancelled,      // the user did not confirm
    Unposted,
    Failed          // the database refused a statement: every write undone, error shown
};

// How replacing an item or deleting all lines ended.
enum class SalesLinesResult {
    Stopped,    // posted invoice, or no such invoice or line; no message
    Refused,    // its message was shown; nothing changed
    Cancelled,  // the user did not confirm
    Done,
    Failed      // the database refused a statement: every write undone, error shown
};

// Un-posting one invoice: stock, store stock and serial numbers back, the
// invoice open again with its payment fields as before posting, the
// customer's running totals reduced and the invoice's journal rows deleted.
// Everything runs in one transaction on the given connection; the invoice
// is taken by a conditional update of its posted flag first, so un-posting
// it twice or from two workstations at once un-posts it once.
class SalesUnposting {
public:
    SalesUnposting(Connection& connection, SalesBook book, Prompter& prompter);

    // The taxed book asks for the user's own password, the tax-free book
    // for the invoice-editing password.
    bool passwordMatches(const QString& typed);
    // The writes, all or nothing. Stopped when the invoice is not posted.
    SalesUnpostResult write(qint64 invoice);

private:
    Connection& c_;
    SalesBook book_;
    Prompter& prompter_;
};

// "&Edit Invoice" on an invoice screen (without the right `sedit`: Nothing,
// silently).
SalesEditStart startSalesInvoiceEdit(Connection& connection, SalesBook book, qint64 invoice, Prompter& prompter);

// "Edit" of the password box, and the point-of-sale "Edit Inv": the right,
// the password the caller asked for, the confirmation, the un-posting, the
// item-movement work rows of the invoice, and the invoice datasets of the
// book read again and standing on the invoice.
SalesUnpostResult unpostSalesInvoice(DataModule& dm, SalesBook book, qint64 invoice, const QString& password,
                                     Prompter& prompter);

// "Replace with Selected": the line takes the item `itemKey` (`Stock.Lineno`)
// with its data, the workstation's default store and the customer's price;
// its quantity, discount and remarks stay. Stored through the book's line
// dataset, so the line rules complete it and the header totals follow.
SalesLinesResult replaceSalesLineItem(DataModule& dm, SalesBook book, qint64 invoice, qint64 line, qint64 itemKey,
                                      Prompter& prompter);

// "Del All": after the question, every line of the open invoice and its
// serial numbers are deleted and the header totals set to 0.
SalesLinesResult deleteAllSalesLines(DataModule& dm, SalesBook book, qint64 invoice, Prompter& prompter);

// The writes of "Del All" without question, in one transaction; false when
// the invoice is posted or gone. Throws DbError.
bool clearSalesInvoiceLines(Connection& connection, SalesBook book, qint64 invoice);
