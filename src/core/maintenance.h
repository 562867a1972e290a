#pragma once

#include <QString>

class Connection;
class DataModule;
class Dialect;

// The running totals that the postings keep (party balances, cash account
// totals, item and per-store quantities, paid and outstanding amounts of
// credit invoices) recomputed from the stored documents and the ledger.
// Each routine runs a handful of set-based statements inside one transaction
// on the business connection, so a failure leaves the old totals whole, and
// then reads the shared datasets that show those tables again. Database
// errors are thrown (DbError) after the rollback.
namespace Maintenance {

// The ledger totals: the DR and CR sums of the ledger rows per posting
// account, as acc, sdr and scr (0 for a sum of nothing), with names in
// braces; `where` (empty or " WHERE ...") picks the rows. The ledger total
// screen lists them and the rebuilds below write them, all through this one
// statement, so they never disagree.
QString ledgerTotalsSql(const Dialect& d, const QString& where = {});

// `AccUpdate`: `dr`, `cr` and `netbalance` of every customer and supplier
// from all its ledger rows (opening balances are not added).
void updatePartyBalances(DataModule& dm);
// The same figures for the parties whose account's ledger rows, or whose own
// row, changed since the last of these two routines; the others' figures
// already are what updatePartyBalances would write.
void updateChangedPartyBalances(DataModule& dm);
// Both on a connection alone, no dataset read again; they return how many
// parties' figures they wrote.
int rebuildPartyBalances(Connection& c);
int rebuildChangedPartyBalances(Connection& c);

// `Button6`: `DR`, `CR` and `Balance` of every cash and bank account from the
// ledger rows of its account, as `CashTotals` keeps their sums.
void updateCashAccountTotals(DataModule& dm);
// Each cash account without a row in `CashTotals` gets one, summed from its
// ledger rows so far (in a transaction of its own when the caller has none).
void addMissingCashTotals(Connection& c);

// `BtnStockStoresUpdate`: asks first; item quantities and per-store rows
// rebuilt from the saved documents, then the saved transfers applied.
// False when the user cancelled.
bool rebuildStockAndStores(DataModule& dm);

// `Button8`: the lines of saved transfers applied to the per-store rows.
void applyTransfersToStores(DataModule& dm);

// `BtnUpdateSalesBalances`: asks first; the payments each customer has made
// (his posted credit invoices less his `netbalance`) spread over those
// invoices, oldest first. False when the user cancelled.
bool reallocateCreditInvoicePayments(DataModule& dm);

} // namespace Maintenance
