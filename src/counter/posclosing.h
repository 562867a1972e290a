#pragma once

class Connection;
class DataModule;
class Prompter;

// "Closing POS Invoices" (Sales menu): while the company journalises its
// point-of-sale sales later (`POSClosingType` 1), the cash and card sales
// this workstation stored since the last closing are booked here, one entry
// a day, and their drawer rows leave the drawer. One transaction: a failure
// anywhere leaves every table as it was, and two workstations closing at
// once never book a sale twice.
namespace PosClosing {

enum class Result {
    Refused,    // a check failed and its message was shown; nothing written
    Cancelled,  // the user did not confirm
    Closed,
    Failed      // the database refused a statement: every write undone, error shown
};

// The closing of the sales of workstation `station`.
Result close(Connection& c, int station, Prompter& prompter);

// The same for this workstation (`CompanyLoc.POSName`).
Result closeThisWorkstation(DataModule& dm, Prompter& prompter);

} // namespace PosClosing
