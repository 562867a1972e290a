#pragma once

class DataModule;

// Rules of the ledger: accounts, journal and cash vouchers, parties'
// balances and the VAT lists.
void registerLedgerRules(DataModule& dm);
