#pragma once

class DataModule;
class Dataset;

// Rules of the item file, store stock, transfers and stock counts.
void registerItemRules(DataModule& dm);

// The item file's store rule (upper-case barcode, markup price, shortfall,
// printed name) on a cursor of the item table other than the shared `Stock`,
// for batch tools that must not move the cursor the screens show.
void applyItemStoreRule(Dataset& items);

// The item file's calculated quantities and totals (on order, net, both
// stocks, value) on a list of the items of its own.
void applyItemCalcFields(Dataset& items);
