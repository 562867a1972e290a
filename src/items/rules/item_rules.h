#pragma once

class DataModule;

// Rules of the item file, store stock, transfers and stock counts.
void registerItemRules(DataModule& dm);
