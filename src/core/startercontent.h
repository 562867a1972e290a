#pragma once

class Connection;

// What a new shop finds in a business database made from nothing, so that
// its first supplier, purchase and sale need no set-up: a small chart of
// accounts with a posting account for every role of the default accounts
// and the main accounts new customers, suppliers, cash accounts and expense
// heads go under, the default accounts filled with them, the counter cash
// account, one store as the default, the currency, and the user "Admin"
// with every right but "Fix Sales Price" and an empty password.
namespace StarterContent {

// Whether a database made from nothing gets it (tests that count rows and
// number accounts start from the bare database).
enum Choice { With, Without };

// Adds it, inside the caller's transaction, to a database that has just been
// made (its five account types and the empty default-accounts row exist).
void add(Connection& c);

// The user "Admin" of it alone: every right but "Fix Sales Price", an empty
// password (a generated shop opened in the program shows every screen).
void addAdmin(Connection& c);

} // namespace StarterContent
