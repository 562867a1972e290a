#pragma once

class DataModule;

// Rules of quotations and orders, and of sales returns.
void registerOrderRules(DataModule& dm);
