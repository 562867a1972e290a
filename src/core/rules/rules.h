#pragma once

class DataModule;

// The dataset rules: defaults, line and header arithmetic, balances and
// stamps that apply whichever screen stores a row. One file per document
// family registers its handlers on the data module's datasets.
void registerSalesRules(DataModule& dm);
void registerItemRules(DataModule& dm);
void registerLedgerRules(DataModule& dm);
void registerPurchaseRules(DataModule& dm);
void registerOrderRules(DataModule& dm);

inline void registerAllRules(DataModule& dm)
{
    registerSalesRules(dm);
    registerItemRules(dm);
    registerLedgerRules(dm);
    registerPurchaseRules(dm);
    registerOrderRules(dm);
}
