#pragma once

// The counter's screens, each created on first use and kept until the
// program ends.

class TInvoice_Cash;
class TSale_search;
class TSalesman;
class TOrders;

TInvoice_Cash& invoice_Cash();
TSale_search& sale_search();
TSalesman& salesman();
TOrders& orders();

// Deletes the screens created so far (tests rebuild the data module the
// screens are bound to).
void destroyCounterScreens();
