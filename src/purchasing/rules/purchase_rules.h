#pragma once

class DataModule;

// Rules of purchase invoices (taxed and tax-free), purchase orders and
// purchase returns.
void registerPurchaseRules(DataModule& dm);
